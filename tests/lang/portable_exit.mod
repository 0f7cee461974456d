(* expect: status 21 *)
(* gm2: -fpim3 *)
MODULE PortableExit;
(* EXIT inside WHILE, REPEAT and FOR inside a LOOP leaves the innermost LOOP,
   as in gm2. *)
VAR i, n, ExitCode: INTEGER;
BEGIN
  n := 0;
  LOOP
    WHILE n < 100 DO
      REPEAT
        FOR i := 1 TO 10 DO
          n := n + 1;
          IF n = 5 THEN EXIT END
        END
      UNTIL n > 50
    END
  END;
  LOOP
    LOOP n := n + 1; EXIT END;
    n := n + 15;
    EXIT
  END;
  ExitCode := n
END PortableExit.
