MODULE M;
TYPE S = SET OF REAL;
  A = ARRAY REAL OF INTEGER;
  F = [1.0 .. 2.0];
  G = ARRAY BOOLEAN OF CHAR;
  Grid = ARRAY [1 .. 10], [0 .. 3] OF CHAR;
  Sub = INTEGER[1 .. 10];
  Ch = ['a' .. 'z'];
VAR s: S; g: Grid; b: BOOLEAN; c: CHAR; n: Sub;
BEGIN
  b := 1.5 IN s;
  g[1, 2] := c;
  n := 3
END M.
