(* Two statements without ";": the second one's name is taken as the
   closing name, and nothing after it is read. *)
MODULE StrayIdent;
VAR x, y: INTEGER;
BEGIN
  x := 1
  y := 2
END StrayIdent.
