(* expect: status 15 *)
(* gm2: no, gm2 12 crashes (internal compiler error) on a set literal with two variable elements, a range with a variable bound, or a variable element before a constant one *)
MODULE Gm2faultSetVariables;
(* Set literals whose elements are variables, in any place. *)
TYPE Digits = SET OF [0..40];
VAR s, t, u: Digits; i, j, ExitCode: INTEGER;
BEGIN
  i := 3; j := 6;
  s := {i, j};
  t := {i..j};
  u := {j, 1};
  ExitCode := 0;
  IF (3 IN s) & (6 IN s) & ~(4 IN s) THEN ExitCode := 1 END;
  IF (3 IN t) & (5 IN t) & (6 IN t) & ~(7 IN t) THEN ExitCode := ExitCode + 2 END;
  IF (6 IN u) & (1 IN u) THEN ExitCode := ExitCode + 4 END;
  IF s # t THEN ExitCode := ExitCode + 8 END
END Gm2faultSetVariables.
