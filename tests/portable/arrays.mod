(* Arrays with one and two index types, reals and strings. *)
MODULE Arrays;

CONST
  n = 4; half = 0.5; scale = 1.5E1;

TYPE
  Index = INTEGER[1..n];
  Vector = ARRAY Index OF REAL;
  Matrix = ARRAY [1..n], [1..n] OF REAL;
  Name = ARRAY [0..7] OF CHAR;
  Table = ARRAY [0..2] OF ARRAY [0..2] OF INTEGER;

VAR
  v, w: Vector;
  m: Matrix;
  t: Table;
  name: Name;
  i, j: INTEGER;
  total: REAL;
  ch: CHAR;

BEGIN
  FOR i := 1 TO n DO
    v[i] := half;
    FOR j := 1 TO n DO
      IF i = j THEN m[i, j] := 1.0 ELSE m[i, j] := 0.0 END
    END
  END;
  total := 0.0;
  FOR i := 1 TO n DO
    w[i] := 0.0;
    FOR j := 1 TO n DO w[i] := w[i] + m[i, j] * v[j] END;
    total := total + w[i] * scale
  END;
  FOR i := 0 TO 2 DO
    FOR j := 0 TO 2 DO t[i][j] := i * 3 + j END
  END;
  name := 'brenic';
  ch := name[0];
  IF (ch >= 'a') & (ch <= 'z') THEN name[0] := 'B' END;
  IF total / 2.0 > 1.0 THEN total := -total END
END Arrays.
