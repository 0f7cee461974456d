(* expect: status 12 *)
MODULE ExitLoops;
(* EXIT inside WHILE, REPEAT and FOR inside a LOOP leaves the innermost LOOP. *)
VAR i, n, ExitCode: INTEGER;
BEGIN
  n := 0;
  LOOP
    WHILE TRUE DO
      REPEAT
        FOR i := 1 TO 10 DO
          n := n + 1;
          IF n = 4 THEN EXIT END
        END
      UNTIL FALSE
    END
  END;
  LOOP LOOP EXIT END; n := n + 8; EXIT END;
  ExitCode := n
END ExitLoops.
