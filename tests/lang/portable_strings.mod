(* expect: status 30 *)
(* gm2: -fpim3 *)
MODULE PortableStrings;
(* Strings built by gm2 alike: as long as the array, or one character
   shorter, then 0C; a constant that names a string. *)
CONST Word = 'hello';
TYPE Text = ARRAY [1..6] OF CHAR;
VAR s, t: Text; u: ARRAY [0..4] OF CHAR; i, ExitCode: INTEGER;
BEGIN
  s := 'abcdef';
  t := Word;
  u := "it's";
  ExitCode := 0;
  FOR i := 1 TO 6 DO IF s[i] > t[i] THEN ExitCode := ExitCode + 1 END END;  (* only f > 0C *)
  IF (t[1] = 'h') & (t[5] = 'o') & (t[6] = '') THEN ExitCode := ExitCode + 4 END;
  IF (u[2] = "'") & (u[3] = 's') THEN ExitCode := ExitCode + 8 END;
  IF (s[6] = 'f') & (s[1] = 'a') THEN ExitCode := ExitCode + 17 END
END PortableStrings.
