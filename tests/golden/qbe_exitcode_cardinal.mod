MODULE ExitCardinal;
(* exit: 3 *)
VAR ExitCode: CARDINAL;
BEGIN
  ExitCode := 3
END ExitCardinal.
