(* expect: status 31 *)
(* gm2: no, gm2 refuses assignments between set types of different base ranges *)
MODULE SetRanges;
(* Sets of different base ranges: assignment and comparison element by element; literals compared. *)
VAR a: SET OF [0..10]; b: SET OF [5..100]; c: SET OF [0..10]; ExitCode: INTEGER;
BEGIN
  a := {5, 7, 10};
  b := a;
  IF (7 IN b) & (10 IN b) & ~(6 IN b) & (a = b) THEN ExitCode := 1 END;
  b := {5, 99};
  IF a # b THEN ExitCode := ExitCode + 2 END;
  b := {5, 7};
  c := b;
  IF (c = {7, 5}) & (c # a) THEN ExitCode := ExitCode + 4 END;
  IF ({1, 2..4} = {4, 3, 2, 1}) & ({1} # {2}) & ({} = {}) THEN ExitCode := ExitCode + 8 END;
  c := {};
  IF c = {} THEN ExitCode := ExitCode + 16 END
END SetRanges.
