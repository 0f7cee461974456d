(* exit: 21 *)
MODULE Gcd;
(* Greatest common divisor of A and B by Euclid's algorithm:
   the remainder replaces the larger number until it is 0. *)
CONST
  A = 1071;
  B = 462;
VAR
  x, y, r, ExitCode: INTEGER;
BEGIN
  x := A;
  y := B;
  WHILE y # 0 DO
    r := x MOD y;
    x := y;
    y := r
  END;
  ExitCode := x
END Gcd.
