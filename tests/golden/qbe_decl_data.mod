MODULE DeclData;
(* exit: 9 *)
CONST Max = 10; Neg = -5; H = 0FFH; C = 'A'; T = TRUE; F = FALSE;
  Z = 0.0; Pi = 3.14; R = -2.5; ZeroE = 0.0E5; Zeros = 000.00; Nul = '';
TYPE Color = (Red, Green, Blue);
  Small = [1..9];
VAR a, b: INTEGER; x: REAL;
  col: Color; s: Small; ok: BOOLEAN; ch: CHAR; n: CARDINAL;
  ExitCode: INTEGER;
BEGIN
  x := Pi + R + Z + ZeroE;
  IF (x > 0.63) & (x < 0.65) & (Blue = Blue) & (H - Max = 245) & (C < 'B') & T & ~F
  THEN ExitCode := 9 END
END DeclData.
