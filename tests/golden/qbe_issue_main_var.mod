MODULE IssueMainVar;
TYPE R = RECORD main: INTEGER END;
VAR a, main, b: INTEGER;
BEGIN
  a := 1
END IssueMainVar.
