(* exit: 85 *)
(* language: whole *)
MODULE Matrix;
(* Multiplies two N x N matrices of REAL, a[i][j] = i + j and
   b[i][j] = i - j, one row of the product after the other. Each entry of
   the product is a whole number, c[i][j] = (i - j) * N * (N + 1) / 2
   - i * j * N + N * (N + 1) * (2 * N + 1) / 6, so the comparisons below are
   exact. The status is the number of entries of the product above 0. *)
CONST
  N = 12;
TYPE
  Row = ARRAY [1..N] OF REAL;
  Square = ARRAY [1..N] OF Row;
VAR
  a, b, c: Square;
  x, y, sum: REAL;
  i, j, k, ExitCode: INTEGER;
BEGIN
  (* the entries are built by adding 1.0: a whole number is no REAL operand *)
  x := 0.0;
  FOR i := 1 TO N DO
    x := x + 1.0;
    y := 0.0;
    FOR j := 1 TO N DO
      y := y + 1.0;
      a[i][j] := x + y;
      b[i][j] := x - y
    END
  END;
  FOR i := 1 TO N DO
    FOR j := 1 TO N DO
      sum := 0.0;
      FOR k := 1 TO N DO
        sum := sum + a[i][k] * b[k][j]
      END;
      c[i][j] := sum
    END
  END;
  ExitCode := 0;
  FOR i := 1 TO N DO
    FOR j := 1 TO N DO
      IF c[i][j] > 0.0 THEN ExitCode := ExitCode + 1 END
    END
  END
END Matrix.
