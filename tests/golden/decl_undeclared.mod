MODULE M;
TYPE P = POINTER TO R;
  R = RECORD x: INTEGER END;
VAR u: Unknown;
  w: ARRAY [1 .. 3] OF Missing;
END M.
