(* expect: run-time error *)
MODULE RtSetCompared;
(* A literal compared with a set takes the set's base range: an element outside it stops the program. *)
VAR d: SET OF [0..40]; i, ExitCode: INTEGER;
BEGIN
  d := {1}; i := 41;
  IF {1, i} # d THEN ExitCode := 1 END
END RtSetCompared.
