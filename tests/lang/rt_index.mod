(* expect: run-time error *)
MODULE RtIndex;
(* An index outside its range stops the program before any memory is touched. *)
VAR a: ARRAY [0..9] OF INTEGER; i, ExitCode: INTEGER;
BEGIN
  FOR i := 0 TO 12 DO
    a[i] := i
  END;
  ExitCode := 1
END RtIndex.
