(* A missing identifier is replaced by the text of the token read last,
   which is then written where the identifier belongs. *)
MODULE MissingIdent;
VAR x, : INTEGER;
BEGIN
  FOR := 1 TO 2 DO x := 0 END;
  x := x.
END MissingIdent.
