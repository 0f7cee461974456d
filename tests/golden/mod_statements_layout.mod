(* Structured statements nest, each body one level deeper. *)
MODULE StatLayout;
VAR i, j, n: INTEGER; done: BOOLEAN;
BEGIN
  n := 0; done := FALSE;
  FOR i := 10 TO 1 BY -1 DO
    FOR j := 0 TO i BY 2 DO n := n + j END
  END;
  WHILE ~done DO
    REPEAT n := n - 1 UNTIL n < 100;
    IF n > 50 THEN n := n DIV 2 ELSIF n > 20 THEN n := n - 1 ELSIF n > 10 THEN done := TRUE ELSE
      LOOP IF n >= 0 THEN EXIT END; n := n + 1 END; done := TRUE
    END
  END
END StatLayout.
