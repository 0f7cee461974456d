(* expect: status 1 *)
(* gm2: no, gm2 12 crashes (internal compiler error: illegal symbol) on a sign before an array element in parentheses, (+a[1]) / x, also (+a[1]) + x with INTEGER *)
MODULE Gm2faultPlusReal;
(* A sign before an element of an array of REAL. *)
VAR a: ARRAY [0..2] OF REAL; x, y: REAL; ExitCode: INTEGER;
BEGIN
  a[1] := 3.0; x := 1.5;
  y := (+a[1]) / x;
  IF y = 2.0 THEN ExitCode := 1 END
END Gm2faultPlusReal.
