MODULE Gcd;
(* exit: 21 *)
(* Euclid's algorithm with MOD, and the same by subtraction. *)
VAR a, b, t, x, y, ExitCode: INTEGER;
BEGIN
  a := 1071; b := 462;
  WHILE b # 0 DO t := a MOD b; a := b; b := t END;
  x := 1071; y := 462;
  WHILE x # y DO
    IF x > y THEN x := x - y ELSE y := y - x END
  END;
  IF a = x THEN ExitCode := a END
END Gcd.
