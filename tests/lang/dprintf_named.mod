(* expect: run-time error *)
MODULE DprintfNamed;
(* A variable named as a C library function does not stand in for the one that writes a run-time error. *)
TYPE P = POINTER TO INTEGER;
VAR dprintf, ExitCode: INTEGER; a: ARRAY [0..3] OF INTEGER; p: P;
BEGIN
  dprintf := 5;
  a[2] := 1;
  a[dprintf] := 1;
  ExitCode := p^
END DprintfNamed.
