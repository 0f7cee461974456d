(* expect: status 15 *)
MODULE SetConstantElements;
(* Constant elements far into a large set: the bit of 30005 is bit 21 of its word. *)
TYPE Big = SET OF [0..65535]; High = SET OF [1000..1300];
VAR b: Big; h: High; ExitCode: INTEGER;
BEGIN
  b := {300, 30000..30010, 65535};
  h := {1299};
  IF (300 IN b) & ~(301 IN b) THEN ExitCode := 1 END;
  IF (30005 IN b) & ~(30011 IN b) & ~(29999 IN b) THEN ExitCode := ExitCode + 2 END;
  IF (65535 IN b) & ~(65534 IN b) THEN ExitCode := ExitCode + 4 END;
  IF (1299 IN h) & ~(1300 IN h) & ~(1298 IN h) THEN ExitCode := ExitCode + 8 END
END SetConstantElements.
