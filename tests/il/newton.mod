MODULE Newton;
(* exit: 6 *)
(* Square root of 2 by Newton's method: the steps until it settles. *)
CONST Two = 2.0; Eps = 1.0E-12; Half = 0.5;
VAR x, prev, diff: REAL; steps, ExitCode: INTEGER;
BEGIN
  x := Two; steps := 0;
  REPEAT
    prev := x;
    x := Half * (x + Two / x);
    diff := prev - x;
    IF diff < 0.0 THEN diff := -diff END;
    steps := steps + 1
  UNTIL diff < Eps;
  IF (x * x - Two < Eps) & (x * x - Two > -Eps) & (x > 1.414) & (x < 1.4143) THEN
    ExitCode := steps
  END
END Newton.
