(* expect: status 63 *)
(* gm2: -fpim3 *)
MODULE PortableSets;
(* Sets built by gm2 alike: of a subrange, an enumeration and CHAR, literals
   with ranges and one variable element at their end, IN, = and #. *)
TYPE Day = (mon, tue, wed, thu, fri, sat, sun);
     Days = SET OF Day; Digits = SET OF [0..40]; Letters = SET OF CHAR;
VAR d, e: Digits; w: Days; c: Letters; i, ExitCode: INTEGER; ch: CHAR; day: Day;
BEGIN
  i := 3; ch := 'k'; day := wed;
  d := {1, 4..8, 40, i};
  e := {1, 3..8, 40};
  w := {sat, sun, day};
  c := {'a'..'f', 'z', ch};
  IF (5 IN d) & (4 IN e) & ~(2 IN d) & (40 IN d) THEN ExitCode := 1 END;
  IF d = e THEN ExitCode := ExitCode + 2 END;
  e := {};
  IF d # e THEN ExitCode := ExitCode + 4 END;
  IF (sun IN w) & (wed IN w) & ~(mon IN w) THEN ExitCode := ExitCode + 8 END;
  IF ('k' IN c) & ('z' IN c) & ~('g' IN c) THEN ExitCode := ExitCode + 16 END;
  IF c = {'a'..'f', 'k', 'z'} THEN ExitCode := ExitCode + 32 END
END PortableSets.
