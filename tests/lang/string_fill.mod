(* expect: status 6 *)
(* gm2: no, gm2 writes one 0C after a shorter string and leaves the rest of the array as it was; the kit fills it with 0C *)
MODULE StringFill;
(* A string shorter than its array: the characters, then 0C up to the end,
   whatever the array held before. *)
VAR s: ARRAY [0..7] OF CHAR; i, ExitCode: INTEGER;
BEGIN
  s := 'abcdefgh';
  s := 'ab';
  ExitCode := 0;
  FOR i := 0 TO 7 DO IF s[i] = '' THEN ExitCode := ExitCode + 1 END END
END StringFill.
