(* Each operator keeps the spelling it was read with; signs take no blank,
   NOT takes one, ~ none; parentheses only where the source has them. *)
MODULE Spellings;
VAR a, b, ok: BOOLEAN; x, y: INTEGER; r: REAL;
BEGIN
  x:=-1; y:=+x;
  ok:=NOT(a&b); ok:=~ok; ok:=NOT ok;
  ok:=a#b; ok:=a<>b; ok:=x<y; ok:=x<=y; ok:=x>y; ok:=x>=y; ok:=x=y;
  ok:=a AND b OR ~a&b;
  x:=x*y DIV 2 MOD 3-(x+y); r:=r/2.0*r;
  x:=((x)); y:=(x+(y))*(-x);
  ok:=(((a)))
END Spellings.
