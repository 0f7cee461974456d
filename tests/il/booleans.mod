MODULE Booleans;
(* exit: 45 *)
CONST On = TRUE; Off = FALSE;
VAR a, b, c: BOOLEAN; x, y, score, ExitCode: INTEGER;
BEGIN
  x := 3; y := 4;
  a := x < y; b := x = y; c := NOT b;
  IF a & c THEN score := score + 1 END;
  IF a OR b THEN score := score + 2 END;
  IF ~(a & b) THEN score := score + 4 END;
  IF (a = c) & (b # c) THEN score := score + 8 END;
  IF (On OR Off) & ~Off & (On # Off) THEN score := score + 16 END;
  IF b OR (x >= y) OR (y <= x) THEN score := score + 100 END;
  IF (FALSE # TRUE) & (x <> y) THEN score := score + 14 END;
  ExitCode := score
END Booleans.
