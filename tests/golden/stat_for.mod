MODULE M;
TYPE T = INTEGER;
VAR i, n, k: INTEGER; c: CHAR; r: REAL;
BEGIN
  FOR i := 1 TO 10 DO n := i END;
  FOR i := n TO 1 BY -1 DO FOR i := 1 TO 2 BY 2 DO i := 0 END END;
  FOR i := 1 TO n BY k DO END;
  FOR c := 'a' TO 'z' DO END;
  FOR r := 1 TO 2 DO END;
  FOR T := 1 TO 2 DO END;
  FOR i := 1.5 TO 10 DO END;
  FOR i := 1 TO 'z' DO END;
  FOR i := 1 TO 10 BY 0.5 DO END;
  FOR j := 1 TO 2 DO END
END M.
