MODULE M;
TYPE A = ARRAY [1..10] OF INTEGER;
  B = ARRAY [0..
9] OF CHAR;
VAR a: A; b: B;
BEGIN
  a[1] := 'x';
  b[9] := 2
END M.
