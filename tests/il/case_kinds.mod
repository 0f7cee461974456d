MODULE CaseKinds;
(* exit: 127 *)
(* CASE over whole numbers, characters and enumerations, with ranges. *)
TYPE Day = (Mon, Tue, Wed, Thu, Fri, Sat, Sun);
VAR d: Day; c: CHAR; i, work, rest, vowels, digits, ExitCode: INTEGER;
BEGIN
  d := Mon;
  LOOP
    CASE d OF
      Mon..Fri: work := work + 1
    | Sat, Sun: rest := rest + 1
    END;
    IF d = Sun THEN EXIT END;
    CASE d OF
      Mon: d := Tue | Tue: d := Wed | Wed: d := Thu | Thu: d := Fri
    | Fri: d := Sat | Sat: d := Sun
    ELSE
    END
  END;
  FOR i := 1 TO 8 DO
    CASE i OF
      1: c := 'a' | 2: c := 'x' | 3: c := 'e' | 4: c := '7'
    | 5: c := 'o' | 6: c := '0' | 7: c := 'Z'
    ELSE c := 'u'
    END;
    CASE c OF
      'a', 'e', 'i', 'o', 'u': vowels := vowels + 1
    | '0'..'9': digits := digits + 1
    ELSE
    END
  END;
  IF (d = Sun) THEN
    ExitCode := work * 20 + rest * 10 + vowels * 2 + digits - 3
  END
END CaseKinds.
