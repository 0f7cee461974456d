MODULE ExprExample;
VAR i: INTEGER; r: REAL;
BEGIN
  r := -i * 2; i := -3
END ExprExample.
