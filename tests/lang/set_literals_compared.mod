(* expect: status 15 *)
(* gm2: no, gm2 needs a type name before a set literal and crashes on variable elements *)
MODULE SetLiteralsCompared;
(* Two set literals with variable elements and ranges compared, each within the other. *)
VAR i, j, ExitCode: INTEGER;
BEGIN
  i := 3; j := 5;
  IF {i} = {3} THEN ExitCode := 1 END;
  IF {i..j, 1} = {1, 3, 4, 5} THEN ExitCode := ExitCode + 2 END;
  IF {i..j} # {3, 5} THEN ExitCode := ExitCode + 4 END;
  IF ({j..i} = {}) & ({i, i} = {i}) THEN ExitCode := ExitCode + 8 END
END SetLiteralsCompared.
