(* expect: run-time error *)
MODULE RtSetAssign;
(* An element outside the target's base range in an assignment between sets. *)
VAR a: SET OF [0..10]; b: SET OF [5..100]; ExitCode: INTEGER;
BEGIN
  b := {5, 99};
  a := b;
  ExitCode := 1
END RtSetAssign.
