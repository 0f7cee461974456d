MODULE Bad;
VAR i: INTEGER;
    s: SET OF CHAR;
BEGIN
  i := TRUE;
  WHILE i DO i := i + 1 END
END Bad
