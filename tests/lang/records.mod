(* expect: status 61 *)
MODULE Records;
(* Nested records, fields at their offsets, a[i].f.g[j], whole copies. *)
TYPE Inner = RECORD c: CHAR; g: ARRAY [0..3] OF INTEGER; flag: BOOLEAN END;
     Outer = RECORD id: INTEGER; f: Inner; r: REAL END;
VAR a, b: ARRAY [1..5] OF Outer; x: Outer; i, ExitCode: INTEGER;
BEGIN
  FOR i := 1 TO 5 DO
    a[i].id := i;
    a[i].f.c := 'q';
    a[i].f.g[i - 1 - (i DIV 5)] := i * 3;
    a[i].f.flag := i = 4;
    a[i].r := 1.5
  END;
  b := a;
  x := b[4];
  a[4].id := 100;
  ExitCode := x.id + x.f.g[3] + b[5].f.g[3];          (* 4 + 12 + 15 *)
  IF x.f.flag & (x.f.c = 'q') & (x.r = 1.5) THEN ExitCode := ExitCode + 30 END
END Records.
