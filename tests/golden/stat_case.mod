MODULE M;
VAR r: REAL; c: CHAR; x, y: INTEGER;
BEGIN
  CASE r OF 1.5: x := 1 | 2.0: x := 2 END;
  CASE x OF 1, 1: y := 0 | 2 .. 5, 7: y := 1 ELSE y := 2 END;
  CASE x OF END;
  CASE x OF | 1: y := 0 | END;
  CASE c OF 'a': x := 1 | 1: x := 2 END;
  CASE c OF 'a' .. 2: END
END M.
