MODULE DeclUnsupported;
CONST A = 1;
  S = 'abc';
  B = A + 1;
VAR v: ARRAY [1..3] OF INTEGER;
  s: SET OF CHAR;
  p: POINTER TO INTEGER;
  r: RECORD f: INTEGER END;
  k: INTEGER;
BEGIN
  k := B
END DeclUnsupported.
