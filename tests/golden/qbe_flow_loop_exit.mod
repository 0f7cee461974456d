MODULE FlowLoopExit;
(* exit: 6 *)
VAR i, j, ExitCode: INTEGER;
BEGIN
  LOOP i := i + 1; IF i > 5 THEN EXIT END END;
  ExitCode := i
END FlowLoopExit.
