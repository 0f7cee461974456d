MODULE DeclWith;
TYPE Inner = RECORD x: INTEGER END;
  Rec = RECORD f, g: INTEGER; in: Inner END;
VAR r, t: Rec; f, k: INTEGER;
BEGIN
  WITH r DO f := 1; g := f END;
  f := 2;
  WITH r DO
    WITH t DO g := 3 END;
    WITH in DO x := g END;
    k := f
  END;
  k := f
END DeclWith.
