MODULE IssueEmptyChar;
(* exit: 3 *)
(* The empty literal is the character 0, written '' or "". *)
CONST Nul = '';
VAR c: CHAR; ExitCode: INTEGER;
BEGIN
  c := '';
  IF c = "" THEN ExitCode := 1 END;
  IF c < ' ' THEN ExitCode := ExitCode + 1 END;
  IF Nul = c THEN ExitCode := ExitCode + 1 END
END IssueEmptyChar.
