(* A real written with a bare point, such as 1., directly before "..": the
   regenerated text keeps the two tokens apart. *)
MODULE RealRange;
VAR r: REAL; i: INTEGER;
BEGIN
  CASE r OF 1. .. 2.: i := 1 | 3. ..4.5, 5.: i := 2 END
END RealRange.
