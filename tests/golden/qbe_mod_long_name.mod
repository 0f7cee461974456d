MODULE Mabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijxy;
(* exit: 7 *)
VAR ExitCode: INTEGER;
BEGIN
  ExitCode := 7
END Mabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijxy.
