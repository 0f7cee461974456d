MODULE M;
TYPE Color = (red, green, blue);
VAR b: BOOLEAN; c: CHAR; i: INTEGER; n: CARDINAL; r: REAL; col: Color;
BEGIN
  b := 1 < 2; b := i = n; b := r >= 1.5; b := c # 'a'; b := col <= blue;
  b := b = TRUE; b := 'ab' = 'cd'; b := 'x' < c;
  b := 'a' < 1;
  b := TRUE < FALSE;
  b := r = 1;
  b := 'ab' < 'cd';
  b := 1 < 2 < 3
END M.
