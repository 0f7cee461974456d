MODULE ExitInteger;
(* exit: 42 *)
VAR ExitCode: INTEGER;
BEGIN
  ExitCode := 42
END ExitInteger.
