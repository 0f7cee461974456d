(* exit: 14 *)
MODULE Newton;
(* Square root of Value by Newton's iteration x := (x + Value / x) / 2,
   repeated until x * x is within Eps of Value. There is no conversion
   from REAL to a whole number, so the exit status, the whole part of
   the root, is found by counting up to it. *)
CONST
  Value = 200.0;
  Eps = 1.0E-9;
VAR
  x, err, next: REAL;
  ExitCode: INTEGER;
BEGIN
  x := Value;
  REPEAT
    x := (x + Value / x) / 2.0;
    err := x * x - Value;
    IF err < 0.0 THEN err := -err END
  UNTIL err < Eps;
  ExitCode := 0;
  next := 1.0;
  WHILE next <= x DO
    ExitCode := ExitCode + 1;
    next := next + 1.0
  END
END Newton.
