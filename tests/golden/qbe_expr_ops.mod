MODULE ExprOps;
(* exit: 1 *)
(* gm2: no, 7 / 2 on whole numbers is tolvar's own *)
TYPE Color = (Red, Green, Blue);
CONST Yes = TRUE;
VAR x, y, q, m, ExitCode: INTEGER; r, s: REAL; b, p: BOOLEAN; c, d: CHAR;
  k: Color;
BEGIN
  x := 1 + 2;
  r := 1;
  r := 1.0;
  y := 7;
  b := NOT (x < y);
  p := (x < y) AND (y > x);
  p := b OR p;
  q := y DIV x;
  m := y MOD x;
  q := q * 10 + 7 / 2 - m;
  r := 7.0 / 2.0;
  s := -r;
  b := r < s;
  c := 'a'; d := 'b';
  p := p & (c < d) & ~b;
  b := (x # y) OR (x <> y);
  b := TRUE; p := FALSE;
  p := Yes;
  k := Green;
  IF (k = Green) & (q = 22) & p & (r > s) & (r >= 3.5) & (s <= -3.5) & (s # r)
  THEN ExitCode := 1 END
END ExprOps.
