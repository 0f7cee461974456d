MODULE FlowCase;
(* exit: 20 *)
(* gm2: no, a CASE that matches no label is a run-time error there *)
VAR i, j, ExitCode: INTEGER;
BEGIN
  CASE i OF 1: j := 10 | 2..5, 7: j := 20 ELSE j := 0 END;
  i := 4;
  CASE i OF 1: j := 10 | 2..5, 7: j := 20 ELSE j := 0 END;
  ExitCode := j;
  (* no label matches and there is no ELSE: the statement does nothing *)
  CASE i OF 8: ExitCode := 1 | 9..12: ExitCode := 2 END;
  (* empty arms *)
  CASE i OF END;
  CASE i OF | 1: j := 0 | END
END FlowCase.
