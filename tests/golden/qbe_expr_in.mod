MODULE M;
CONST c = {1, 2};
VAR b : BOOLEAN;
BEGIN
  b := 1 IN c
END M.
