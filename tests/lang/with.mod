(* expect: status 22 *)
MODULE With;
(* WITH: nested, fields hiding outer names, the address taken once at the start. *)
TYPE P = RECORD x, y: INTEGER END; Q = RECORD x: INTEGER; p: P END;
VAR a: ARRAY [0..2] OF P; q: Q; i, x, ExitCode: INTEGER;
BEGIN
  x := 5;
  i := 1;
  WITH a[i] DO
    i := 2;          (* still a[1] *)
    x := 7;          (* the field *)
    y := x + 1
  END;
  WITH q DO
    x := 1;
    WITH p DO x := 2; y := 3 END;
    x := x + 10
  END;
  ExitCode := a[1].x + a[1].y + q.x + q.p.x - q.p.y - x + i   (* 7 + 8 + 11 + 2 - 3 - 5 + 2 = 22 *)
END With.
