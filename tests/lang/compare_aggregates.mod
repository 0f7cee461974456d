(* expect: status 7 *)
(* gm2: no, PIM has no = or # on arrays and records, and gm2 refuses them *)
MODULE CompareAggregates;
(* = and # on two arrays or two records of one type: the same bytes. *)
TYPE R = RECORD c: CHAR; i: INTEGER; r: REAL END; A = ARRAY [1..20] OF R;
VAR x, y: R; a, b: A; ExitCode: INTEGER;
BEGIN
  x.c := 'a'; x.i := 5; x.r := 2.5;
  y := x;
  IF x = y THEN ExitCode := 1 END;
  y.i := 6;
  IF x # y THEN ExitCode := ExitCode + 2 END;
  a[20] := x; b := a;
  IF a = b THEN ExitCode := ExitCode + 4 END;
  b[20].c := 'b';
  IF a = b THEN ExitCode := 0 END
END CompareAggregates.
