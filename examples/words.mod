(* exit: 11 *)
(* language: whole *)
MODULE Words;
(* Counts the words of a line of text: a word is a run of letters, digits
   and apostrophes, and a word starts wherever such a character follows
   one that is not. The text is put into a fixed array; the rest of the
   array holds the character 0C, which is in no set here. *)
CONST
  Size = 80;
  Last = Size - 1;
TYPE
  Chars = SET OF CHAR;
VAR
  line: ARRAY [0..Last] OF CHAR;
  inWord: Chars;
  i, ExitCode: INTEGER;
  before: BOOLEAN;
BEGIN
  line := "It's 9 o'clock -- and the 3 quick brown foxes aren't here.";
  inWord := {'a'..'z', 'A'..'Z', '0'..'9', "'"};
  ExitCode := 0;
  before := FALSE;
  FOR i := 0 TO Last DO
    IF line[i] IN inWord THEN
      IF ~before THEN ExitCode := ExitCode + 1 END;
      before := TRUE
    ELSE
      before := FALSE
    END
  END
END Words.
