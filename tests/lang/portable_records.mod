(* expect: status 88 *)
(* gm2: -fpim3 *)
MODULE PortableRecords;
(* Records built by gm2 alike: a record in a record, an array field,
   a[i].f.g[j], an array of records, and whole records copied. *)
TYPE Inner = RECORD c: CHAR; g: ARRAY [0..3] OF INTEGER; on: BOOLEAN END;
     Outer = RECORD id: INTEGER; f: Inner; r: REAL END;
     Table = ARRAY [1..4] OF Outer;
VAR a, b: Table; x: Outer; i, j, ExitCode: INTEGER;
BEGIN
  FOR i := 1 TO 4 DO
    a[i].id := i;
    a[i].f.c := 'q';
    FOR j := 0 TO 3 DO a[i].f.g[j] := i * 10 + j END;
    a[i].f.on := i = 2;
    a[i].r := 0.5
  END;
  b := a;
  x := b[2];
  a[2].id := 50;
  b[3] := a[2];
  ExitCode := x.id + x.f.g[3] + b[3].id - a[1].f.g[0];    (* 2 + 23 + 50 - 10 *)
  IF x.f.on & (x.f.c = 'q') & (x.r = 0.5) & ~b[4].f.on THEN ExitCode := ExitCode + 23 END
END PortableRecords.
