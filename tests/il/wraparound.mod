MODULE Wraparound;
(* exit: 31 *)
(* gm2: no, whole numbers wrap around at 32 bits here and hex literals are 32-bit patterns *)
VAR i, j, n, ExitCode: INTEGER; c: CARDINAL;
BEGIN
  i := 7FFFFFFFH;
  i := i + 1;
  IF i = 80000000H THEN n := n + 1 END;
  IF i < 0 THEN n := n + 2 END;
  j := 0FFFFFFFFH;
  IF j = -1 THEN n := n + 4 END;
  c := 0FFFFFFFFH;
  (* comparisons are signed, also for CARDINAL *)
  IF c < 1 THEN n := n + 8 END;
  i := 65536 * 65536;
  IF i = 0 THEN n := n + 16 END;
  ExitCode := n
END Wraparound.
