MODULE ExprFactError;
VAR i: INTEGER; b: BOOLEAN;
BEGIN
  i := 2;
  b := i < )
END ExprFactError.
