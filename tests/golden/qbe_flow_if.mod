MODULE FlowIf;
(* exit: 2 *)
VAR i, j, ExitCode: INTEGER; c: BOOLEAN;
BEGIN
  IF c THEN END;
  i := 2;
  IF i = 1 THEN j := 10 ELSIF i = 2 THEN j := 20 ELSIF i = 3 THEN j := 30 END;
  IF j = 20 THEN ExitCode := 1 ELSIF j = 10 THEN ExitCode := 5 ELSE ExitCode := 9 END;
  IF TRUE THEN ExitCode := ExitCode + 1 ELSE ExitCode := 0 END
END FlowIf.
