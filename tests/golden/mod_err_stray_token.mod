(* A token that fits nowhere ends every production: the rest is not read,
   and the closing name is the text of the token read last. *)
MODULE Stray;
VAR x: INTEGER;
BEGIN
  IF x > 0 THEN
    x := 1 )
  END;
  x := 2
END Stray.
