MODULE Untyped;
(* Comparisons of a real with an operand that has no type (NIL, the module's
   name) take the real forms, whichever side the real stands on. *)
VAR r: REAL; i: INTEGER; b: BOOLEAN;
BEGIN
  r := 1.5;
  b := NIL < r;
  b := r > NIL;
  IF Untyped = r THEN i := 1 END;
  CASE r OF
    NIL: i := 2
  | 1.5: i := 3
  END
END Untyped.
