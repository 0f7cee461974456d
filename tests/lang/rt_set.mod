(* expect: run-time error *)
MODULE RtSet;
(* A set element outside the base range, in a literal assigned to a set. *)
VAR s: SET OF CHAR; d: SET OF [1..20]; i, ExitCode: INTEGER;
BEGIN
  s := {'a', 'z'};
  i := 21;
  d := {1, 3..5, i};
  ExitCode := 1
END RtSet.
