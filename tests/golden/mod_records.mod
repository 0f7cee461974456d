(* Records: nested records, trailing ";" and ";;" (empty fields), field lists,
   a record that points to itself, WITH, and designators with every selector. *)
MODULE Records;
TYPE
  Point = RECORD x, y: INTEGER END;
  NodeRec = RECORD
    key: INTEGER;;
    pos: RECORD at: Point; inner: RECORD depth: CARDINAL; END; END;
    next: POINTER TO NodeRec;
  END;
  Node = POINTER TO NodeRec;
VAR n: NodeRec; p: Node;
  v: ARRAY [0..3] OF Point;
BEGIN
  n.key := 1;
  n.pos.inner.depth := 2;
  n.next := n.next^.next; n.next := NIL;
  n.next^.key := v[2].y; p^.key := n.key;
  WITH n.pos DO at.y := 3; WITH at DO x := y END END
END Records.
