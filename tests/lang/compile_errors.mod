(* expect: error *)
MODULE CompileErrors;
(* Every refusal of a module that has no meaning, each with its culprit. *)
FROM Lib IMPORT put;
CONST K = 10; Wide = K * 10000;
TYPE Big = SET OF [0..Wide];
VAR a: ARRAY [0..9] OF INTEGER; s: ARRAY [1..3] OF CHAR; t: SET OF [1..20];
    g: ARRAY [0..2], [0..9] OF CHAR; c: CHAR; n: INTEGER; main: INTEGER;
BEGIN
  a[K] := 1;
  s := 'abcd';
  t := {0, 5};
  c := g[1];
  EXIT;
  put := 2;
  n := put;
  FOR n := 1 TO 5 BY n DO END;
  n := INTEGER
END CompileErrors.
