MODULE Fibonacci;
(* exit: 144 *)
VAR i, a, b, t, ExitCode: INTEGER;
BEGIN
  a := 0; b := 1;
  FOR i := 1 TO 12 DO t := a + b; a := b; b := t END;
  ExitCode := a
END Fibonacci.
