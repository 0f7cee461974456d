MODULE FlowFor;
(* exit: 88 *)
(* gm2: no, the control variable after a FOR loop is tolvar's own *)
VAR i, j, n, ExitCode: INTEGER;
BEGIN
  n := 3;
  FOR i := 1 TO n DO j := j + i; n := 10 END;
  (* j = 6, i = 4 *)
  FOR i := 10 TO 1 DO j := 100 END;
  (* runs no times; i = 10 *)
  FOR i := 3 TO 1 BY -1 DO j := j * 2 END;
  (* j = 48, i = 0 *)
  FOR i := 0 TO 20 BY 5 DO j := j + 1 END;
  (* j = 53, i = 25 *)
  ExitCode := j + i + n
END FlowFor.
