(* expect: status 7 *)
(* gm2: -fpim3 *)
MODULE PortablePointers;
(* Pointers built by gm2 alike: NIL, p = NIL, p # NIL, a pointer field. *)
TYPE Node = RECORD v: INTEGER; next: POINTER TO INTEGER END;
     Ref = POINTER TO Node;
VAR p, q: Ref; n: Node; ExitCode: INTEGER;
BEGIN
  p := NIL; q := p; n.next := NIL;
  IF p = NIL THEN ExitCode := 1 END;
  IF (q = p) & ~(p # NIL) THEN ExitCode := ExitCode + 2 END;
  IF n.next = NIL THEN ExitCode := ExitCode + 4 END
END PortablePointers.
