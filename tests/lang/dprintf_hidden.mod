(* expect: error *)
MODULE DprintfHidden;
(* The run-time checks write their message with the C library's dprintf: a variable of that name would be called instead. *)
TYPE P = POINTER TO INTEGER;
VAR dprintf, ExitCode: INTEGER; a: ARRAY [0..3] OF INTEGER; p: P;
BEGIN
  dprintf := 5;
  a[2] := 1;
  a[dprintf] := 1;
  ExitCode := p^
END DprintfHidden.
