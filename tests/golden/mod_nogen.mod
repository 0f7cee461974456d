(* Run without gen/: the same messages, no file. *)
MODULE NoGen;
VAR x: INTEGER;
BEGIN
  x := 1
END NoGen.
