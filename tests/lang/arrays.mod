(* expect: status 73 *)
MODULE Arrays;
(* One or more index types, arrays of arrays, CHAR and enumeration indexes. *)
TYPE Colour = (red, green, blue);
VAR m: ARRAY [1..3], [1..4] OF INTEGER;
    n: ARRAY [1..3] OF ARRAY [1..4] OF INTEGER;
    count: ARRAY CHAR OF INTEGER;
    paint: ARRAY Colour OF BOOLEAN;
    neg: ARRAY [-2..2] OF CHAR;
    i, j, ExitCode: INTEGER;
BEGIN
  FOR i := 1 TO 3 DO
    FOR j := 1 TO 4 DO m[i, j] := 10 * i + j; n[i][j] := m[i, j] END
  END;
  count[65] := 7;
  count[255] := 1;
  paint[2] := TRUE;
  neg[-2] := 'x';
  ExitCode := n[3][4] - m[3, 4] + m[2, 3] + count[65] + count[255] + count[0];   (* 0 + 23 + 8 *)
  IF paint[2] & ~paint[0] THEN ExitCode := ExitCode + 40 END;
  IF neg[-2] = 'x' THEN ExitCode := ExitCode + 2 END
END Arrays.
