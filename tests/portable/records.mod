(* Records with nested records, arrays of records, pointers and WITH. *)
MODULE Records;

TYPE
  Point = RECORD x, y: INTEGER END;
  Box = RECORD
    low, high: Point;
    area: INTEGER;
    filled: BOOLEAN
  END;
  Shape = RECORD
    name: ARRAY [0..15] OF CHAR;
    box: Box;
    corners: ARRAY [1..4] OF Point;
  END;
  ShapePtr = POINTER TO Shape;
  Cell = RECORD value: INTEGER; next: POINTER TO Cell END;

VAR
  s, t: Shape;
  p: ShapePtr;
  head: Cell;
  i: INTEGER;

BEGIN
  s.name := "square";
  s.box.low.x := 0; s.box.low.y := 0;
  s.box.high.x := 4; s.box.high.y := 4;
  WITH s.box DO
    area := (high.x - low.x) * (high.y - low.y);
    filled := area > 0;
    WITH low DO x := x + 1; y := y + 1 END
  END;
  FOR i := 1 TO 4 DO
    s.corners[i].x := i;
    s.corners[i].y := i * i
  END;
  t := s;
  IF t.box.filled & (t.corners[4].y = 16) THEN t.box.area := 0 END;
  p := NIL;
  IF p # NIL THEN p^.box := t.box; p^.corners[1] := s.corners[2] END;
  head.next := NIL;
  WHILE head.next # NIL DO
    i := i + head.next^.value;
    head.next := head.next^.next
  END
END Records.
