MODULE LitChars;
(* exit: 65 *)
VAR c: CHAR; ExitCode: INTEGER;
BEGIN
  c := 'A';
  c := "A";
  c := ' ';
  c := '1';
  c := "'";
  c := '"';
  IF ('A' = "A") & (' ' < '1') THEN ExitCode := 65 END
END LitChars.
