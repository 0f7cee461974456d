(* expect: status 3 *)
(* gm2: no, gm2 12 crashes (internal compiler error) on a BOOLEAN constant defined by a relation, CONST B = K < K2 *)
MODULE Gm2faultConstRelation;
(* A BOOLEAN constant folded from a relation of constants. *)
CONST K = 4; K2 = 9; B = K < K2; C = K2 <= K;
VAR ExitCode: INTEGER;
BEGIN
  ExitCode := 0;
  IF B THEN ExitCode := 1 END;
  IF ~C THEN ExitCode := ExitCode + 2 END
END Gm2faultConstRelation.
