MODULE M;
TYPE R = RECORD a: INTEGER; p: POINTER TO R END;
  Mat = ARRAY [1 .. 3], [1 .. 3] OF REAL;
VAR r: R; m: Mat; i: INTEGER; x: REAL; c: CHAR;
BEGIN
  x := m[1, 2]; x := m[i, i + 1]; r.p^.p^.a := i;
  i := i.x;
  i := r.zz;
  i := i[1];
  x := m[1.5];
  x := m[1, c];
  i := i^;
  x := m[1][2];
  i := r.b.c[1]^
END M.
