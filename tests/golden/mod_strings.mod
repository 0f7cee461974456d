(* Strings of more than one character keep their quotes. *)
MODULE Strings;
CONST greeting = 'Hello, world'; quoted = "it's"; both = 'say "hi"';
VAR s: ARRAY [0..15] OF CHAR;
BEGIN
  s := "abc"; s := 'd e f'
END Strings.
