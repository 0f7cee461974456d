(* expect: status 15 *)
(* gm2: no, gm2 12 crashes on a set literal whose range has a variable bound *)
MODULE SetRangeTop;
(* Ranges that end at the most positive INTEGER: the loop over their elements stops there. *)
CONST Max = 2147483647;
TYPE Top = SET OF [Max - 65535..Max]; Near = SET OF [Max - 99..Max - 10];
VAR t: Top; n: Near; i, j, ExitCode: INTEGER;
BEGIN
  i := Max - 5; j := Max;
  IF {i..j} = {i..j} THEN ExitCode := 1 END;
  t := {i..j};
  IF (Max IN t) & (i IN t) & ~(i - 1 IN t) THEN ExitCode := ExitCode + 2 END;
  n := {Max - 20};
  t := n;
  IF (t = n) & (Max - 20 IN t) THEN ExitCode := ExitCode + 4 END;
  t := {Max};
  IF t # n THEN ExitCode := ExitCode + 8 END
END SetRangeTop.
