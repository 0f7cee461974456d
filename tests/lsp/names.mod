MODULE Names;
CONST Max = 100;
TYPE Color = (Red, Green, Blue);
  Point = RECORD x, y: INTEGER END;
  Row = ARRAY [1..Max] OF Point;
VAR count: INTEGER;
  p: Point;
  row: Row;
  c: Color;
BEGIN
  count := Max;
  p.x := count;
  c := Green;
  WITH p DO
    y := x
  END;
  row[1].y := p.y
END Names.
