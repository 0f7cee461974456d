(* expect: status 63 *)
(* gm2: no, gm2 12 crashes on a variable set element before a constant one, and gm2 needs a type name before each set literal, which IN {1, i} and a SET OF CHAR without a name lack *)
MODULE Sets;
(* Bitmaps of subranges, enumerations and CHAR: literals with ranges and variables, IN, = and #. *)
TYPE Day = (mon, tue, wed, thu, fri, sat, sun); Days = SET OF Day;
     Digits = SET OF [0..40];
VAR d: Digits; e: Digits; w: Days; c: SET OF CHAR; i, j, ExitCode: INTEGER; ch: CHAR;
BEGIN
  i := 3; j := 6; ch := 'k';
  d := {1, 4..8, i, 40};
  e := {i..j, 1, 7, 8, 40};
  w := {sat, sun};
  c := {'a'..'f', ch, 'z'};
  IF (5 IN d) & (4 IN e) & ~(2 IN d) & ~(41 IN d) & ~(-1 IN d) THEN ExitCode := 1 END;
  IF d = e THEN ExitCode := ExitCode + 2 END;
  e := {};
  IF d # e THEN ExitCode := ExitCode + 4 END;
  IF (sun IN w) & ~(mon IN w) THEN ExitCode := ExitCode + 8 END;
  IF ('k' IN c) & ('z' IN c) & ~('g' IN c) THEN ExitCode := ExitCode + 16 END;
  IF (i IN {1, i}) & ~(j IN {1..5}) & (c = {'a'..'f', 'k', 'z'}) THEN ExitCode := ExitCode + 32 END
END Sets.
