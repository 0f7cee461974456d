MODULE DivmodNegative;
(* exit: 15 *)
(* gm2: -fpim3 *)  (* DIV and MOD truncate toward zero, as in PIM3 *)
VAR a, b, n, ExitCode: INTEGER;
BEGIN
  a := -7; b := 2;
  IF a DIV b = -3 THEN n := n + 1 END;
  IF a MOD b = -1 THEN n := n + 2 END;
  a := 7; b := -2;
  IF a DIV b = -3 THEN n := n + 4 END;
  IF a MOD b = 1 THEN n := n + 8 END;
  ExitCode := n
END DivmodNegative.
