MODULE ExprErrors;
VAR i, x: INTEGER; c: CHAR; b: BOOLEAN;
  a: ARRAY [1..3] OF INTEGER;
BEGIN
  a[i] := 0;
  c := x;
  b := 3 IN {1, 2};
  c := 'ab';
  x := a[1] + 1
END ExprErrors.
