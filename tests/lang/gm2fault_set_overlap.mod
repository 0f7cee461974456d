(* expect: status 10 *)
(* gm2: no, gm2 12 drops elements of a set literal that repeats one: it builds {0..3, 18, 1} as 3 elements and {4..8, 6} as {4, 5, 6} *)
MODULE Gm2faultSetOverlap;
(* Elements of a set literal may name a value twice: the set holds each
   value once. *)
TYPE Digits = SET OF [0..40];
VAR s, t: Digits; i, ExitCode: INTEGER;
BEGIN
  s := {0..3, 18, 1};
  t := {4..8, 6};
  ExitCode := 0;
  FOR i := 0 TO 40 DO
    IF i IN s THEN ExitCode := ExitCode + 1 END;
    IF i IN t THEN ExitCode := ExitCode + 1 END
  END
END Gm2faultSetOverlap.
