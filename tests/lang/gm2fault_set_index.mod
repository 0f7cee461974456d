(* expect: status 1 *)
(* gm2: no, gm2 12 reports a syntax error at the bracket of an element a[1] inside a set literal *)
MODULE Gm2faultSetIndex;
(* A set element may be any expression of its type, an array element too. *)
TYPE Digits = SET OF [0..9];
VAR s: Digits; a: ARRAY [0..2] OF INTEGER; ExitCode: INTEGER;
BEGIN
  a[1] := 7;
  s := {a[1]};
  IF 7 IN s THEN ExitCode := 1 END
END Gm2faultSetIndex.
