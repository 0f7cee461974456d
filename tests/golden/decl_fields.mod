MODULE M;
TYPE R = RECORD ; a: INTEGER;; b, c: CHAR; END;
  Outer = RECORD x: RECORD y: CHAR; x: BOOLEAN END; z: INTEGER END;
  Empty = RECORD END;
VAR r: R; o: Outer; x: INTEGER; e: Empty;
BEGIN
  r.a := 1; r.c := 'c';
  o.x.y := 'y'; o.x.x := TRUE; o.z := x;
  x := o.x.y
END M.
