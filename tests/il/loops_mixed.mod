MODULE LoopsMixed;
(* exit: 77 *)
(* EXIT from WHILE, REPEAT and FOR bodies nested in LOOPs, at several depths. *)
VAR i, j, k, n, ExitCode: INTEGER;
BEGIN
  n := 0;
  LOOP
    i := 0;
    LOOP
      i := i + 1;
      j := 0;
      WHILE j < 100 DO
        j := j + 1;
        IF j = i THEN EXIT END
      END;
      n := n + j
    END;
    (* the inner EXIT left the inner LOOP at once: j = i = 1 *)
    n := n + 10 * i;
    k := 0;
    REPEAT
      k := k + 1;
      IF k = 5 THEN EXIT END
    UNTIL k > 10;
    n := 1000
  END;
  (* n = 10, k = 5 *)
  FOR i := 1 TO 3 DO
    FOR j := 3 TO 1 BY -1 DO
      n := n + i * j
    END
  END;
  (* n = 10 + 36 = 46 *)
  LOOP
    FOR i := 10 TO 20 BY 5 DO
      n := n + 1;
      IF n > 47 THEN EXIT END
    END;
    n := 0
  END;
  (* n = 48 *)
  ExitCode := n + k * 5 + 4
END LoopsMixed.
