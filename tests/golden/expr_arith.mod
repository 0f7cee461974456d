MODULE M;
VAR i: INTEGER; n: CARDINAL; r: REAL; b: BOOLEAN;
BEGIN
  i := 7 / 2; i := i * n + n - 3 DIV 2 MOD i; r := r * 2.0 / r - 0.5;
  r := 7.0 DIV 2.0;
  i := 1 + 2.0;
  i := TRUE + 1;
  i := -i; r := +r; b := -TRUE;
  i := i MOD 2.5
END M.
