(* expect: status 3 *)
MODULE Pointers;
(* POINTER TO, NIL, p = NIL: every pointer is NIL. *)
TYPE Node = RECORD next: POINTER TO Node; v: INTEGER END; List = POINTER TO Node;
VAR p, q: List; ExitCode: INTEGER;
BEGIN
  IF p = NIL THEN ExitCode := 1 END;
  p := NIL; q := p;
  IF (q = p) & ~(p # NIL) THEN ExitCode := ExitCode + 2 END
END Pointers.
