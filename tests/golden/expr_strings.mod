MODULE M;
VAR c: CHAR; a: ARRAY [0 .. 9] OF CHAR; w: ARRAY [0 .. 1] OF INTEGER; b: BOOLEAN;
BEGIN
  c := 'a'; c := ''; c := "x"; a := 'abc'; w := "ab"; b := 'a' = "a";
  c := 'ab';
  a := 'x'
END M.
