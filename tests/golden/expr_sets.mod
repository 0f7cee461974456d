MODULE M;
TYPE CharSet = SET OF CHAR;
VAR b: BOOLEAN; s: SET OF INTEGER; cs: CharSet; c: CHAR;
BEGIN
  s := {}; s := {1 .. 3, 5}; cs := {'a', c}; b := 3 IN {1, 2}; b := c IN cs;
  s := {1, 'a'};
  s := {'a' .. 5};
  b := 'a' IN {1};
  b := 3 IN 5;
  cs := {}
END M.
