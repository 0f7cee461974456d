(* expect: status 21 *)
(* gm2: no, gm2 wants a plain variable as the control variable of FOR, not a field made visible by WITH *)
MODULE ForField;
(* A field made visible by WITH as the control variable of FOR. *)
TYPE R = RECORD i, n: INTEGER; a: ARRAY [1..5] OF INTEGER END;
VAR r: R; ExitCode: INTEGER;
BEGIN
  WITH r DO
    n := 0;
    FOR i := 1 TO 5 DO a[i] := i; n := n + a[i] END
  END;
  ExitCode := r.n + r.i
END ForField.
