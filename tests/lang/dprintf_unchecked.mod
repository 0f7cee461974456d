(* expect: status 7 *)
MODULE DprintfUnchecked;
(* A variable may be named as a C library function. *)
TYPE Small = SET OF [0..9];
VAR dprintf, ExitCode: INTEGER; a: ARRAY [0..3] OF INTEGER; s: Small;
BEGIN
  dprintf := 5;
  a[2] := dprintf;
  s := {1, 3..4};
  IF 4 IN s THEN ExitCode := a[2] + 2 END
END DprintfUnchecked.
