MODULE WholeToReal;
(* exit: 7 *)
(* gm2: no, a whole number assigned to a REAL is tolvar's own *)
(* A whole-number variable assigned to a REAL is converted to that value. *)
VAR n, ExitCode: INTEGER; r: REAL;
BEGIN
  ExitCode := 0;
  n := 2;
  r := n;
  IF r = 2.0 THEN ExitCode := ExitCode + 1 END;
  n := -3;
  r := n;
  IF r < -2.5 THEN ExitCode := ExitCode + 2 END;
  n := 1000000;
  r := n;
  IF r * 2.0 = 2000000.0 THEN ExitCode := ExitCode + 4 END
END WholeToReal.
