MODULE M;
VAR b: BOOLEAN; i: INTEGER;
BEGIN
  b := NOT b & ~b AND b OR TRUE;
  b := NOT 5;
  b := b OR 1;
  b := 1 AND b;
  b := ~i
END M.
