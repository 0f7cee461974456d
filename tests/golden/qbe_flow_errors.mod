MODULE FlowErrors;
CONST c = 2;
VAR i, j: INTEGER;
BEGIN
  FOR i := 1 TO 9 BY c DO j := j + 1 END;
  WHILE i < 3 DO
    EXIT
  END
END FlowErrors.
