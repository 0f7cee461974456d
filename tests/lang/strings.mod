(* expect: status 15 *)
(* gm2: no, gm2 refuses the comparison of two string constants, and leaves an array beyond the 0C after a shorter string as it was *)
MODULE Strings;
(* Strings into ARRAY [lo..hi] OF CHAR: the characters, then 0C to the end. *)
CONST Greeting = 'hello';
VAR s: ARRAY [1..8] OF CHAR; t: ARRAY [0..4] OF CHAR; i, n, ExitCode: INTEGER;
BEGIN
  s := 'abcdefgh';
  s := Greeting;
  t := "it's";
  n := 0;
  FOR i := 1 TO 8 DO IF s[i] # "" THEN n := n + 1 END END;   (* 5 *)
  IF (s[1] = 'h') & (s[5] = 'o') & (s[6] = "") & (s[8] = "") THEN ExitCode := n END;
  IF (t[2] = "'") & (t[4] = '') THEN ExitCode := ExitCode + 10 END;
  IF Greeting = 'hello' THEN ELSE ExitCode := 0 END
END Strings.
