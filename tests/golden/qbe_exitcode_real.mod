MODULE ExitReal;
(* exit: 0 *)
(* gm2: no, a REAL ExitCode is no exit status *)
VAR ExitCode: REAL;
BEGIN
  ExitCode := 3.0
END ExitReal.
