(* expect: status 24 *)
(* gm2: -fpim3 *)
MODULE PortableWith;
(* WITH built by gm2 alike: nested, a field that hides a variable, and the
   element of a WITH chosen once, when it starts. *)
TYPE P = RECORD x, y: INTEGER END;
     Q = RECORD x: INTEGER; p: P END;
VAR a: ARRAY [0..2] OF P; q: Q; i, x, ExitCode: INTEGER;
BEGIN
  x := 5;
  i := 1;
  WITH a[i] DO
    i := 2;
    x := 7;
    y := x + 1
  END;
  WITH q DO
    x := 1;
    WITH p DO x := 2; y := 3 END;
    x := x + 10
  END;
  a[2].x := 0;
  ExitCode := a[1].x + a[1].y + q.x + q.p.x - q.p.y - x + i + a[2].x + 2
END PortableWith.
