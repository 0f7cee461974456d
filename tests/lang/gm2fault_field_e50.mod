(* expect: status 2 *)
(* gm2: no, gm2 12 reads r.E50 as the real number r .E50 *)
MODULE Gm2faultFieldE50;
(* A field whose name looks like an exponent. *)
TYPE R = RECORD E50: INTEGER END;
VAR r: R; ExitCode: INTEGER;
BEGIN
  r.E50 := 2;
  ExitCode := r.E50
END Gm2faultFieldE50.
