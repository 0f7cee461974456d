MODULE NoGen;
(* Run without gen_qbe/: the same messages, and no file. *)
VAR x: INTEGER; s: SET OF CHAR;
BEGIN
  x := 1
END NoGen.
