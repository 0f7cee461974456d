MODULE ExitConst;
(* exit: 0 *)
(* gm2: no, a constant ExitCode is no exit status *)
CONST ExitCode = 3;
VAR exitcode: INTEGER;
BEGIN
  exitcode := ExitCode
END ExitConst.
