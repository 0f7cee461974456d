MODULE ExitSubrange;
(* exit: 200 *)
TYPE Status = [0..255];
VAR ExitCode: Status;
BEGIN
  ExitCode := 200
END ExitSubrange.
