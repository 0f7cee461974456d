MODULE M;
CONST K = 1;
VAR x: INTEGER; r: REAL; c: CHAR;
BEGIN
  r := x; r := 2; x := c;
  TRUE := x;
  INTEGER := 1;
  K := 2;
  M := 1; NIL := 1;
  undeclared := 1;
  x := r
END M.
