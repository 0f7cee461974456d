(* expect: status 127 *)
(* gm2: -fpim3 *)
MODULE PortableArrays;
(* Arrays built by gm2 alike: two index types in one array, an array of
   arrays, bounds that name constants, a negative lower bound, arrays of
   BOOLEAN, CHAR and REAL, and a whole array copied by one assignment. *)
CONST Rows = 3; Cols = Rows + 1; Low = -2;
TYPE Grid = ARRAY [1..Rows], [1..Cols] OF INTEGER;
     Line = ARRAY [Low..Low + 4] OF CHAR;
VAR g, h: Grid;
    n: ARRAY [1..Rows] OF ARRAY [1..Cols] OF INTEGER;
    seen: ARRAY [0..9] OF BOOLEAN;
    l: Line; w: ARRAY [0..2] OF REAL;
    i, j, ExitCode: INTEGER;
BEGIN
  FOR i := 1 TO Rows DO
    FOR j := 1 TO Cols DO g[i, j] := 10 * i + j; n[i][j] := g[i, j] + 1 END
  END;
  h := g;
  g[3, 4] := 0;
  FOR i := 0 TO 9 DO seen[i] := i MOD 3 = 0 END;
  l[Low] := 'x'; l[Low + 4] := 'y';
  w[0] := 1.5; w[2] := w[0] * 2.0;
  ExitCode := h[3, 4] + n[2][3] + g[3, 4];                 (* 34 + 24 + 0 *)
  IF seen[9] & ~seen[8] THEN ExitCode := ExitCode + 64 END;
  IF (l[-2] = 'x') & (l[2] = 'y') & (w[2] = 3.0) THEN ExitCode := ExitCode + 5 END
END PortableArrays.
