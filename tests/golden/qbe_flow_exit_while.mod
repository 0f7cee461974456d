MODULE FlowExitWhile;
(* exit: 7 *)
VAR i, j, ExitCode: INTEGER;
BEGIN
  LOOP
    WHILE i < 10 DO
      i := i + 1;
      IF i = 3 THEN EXIT END
    END;
    j := 100
  END;
  LOOP
    REPEAT j := j + 1; EXIT UNTIL FALSE
  END;
  LOOP
    FOR i := 1 TO 10 DO IF i = 3 THEN EXIT END END
  END;
  ExitCode := i + j * 4
END FlowExitWhile.
