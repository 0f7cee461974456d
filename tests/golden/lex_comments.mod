MODULE M; (**)
(* outer (* inner *) still 'a comment" *)
VAR (* ( is no opener, nor *) x: INTEGER;
BEGIN (*multi
line*) x := (1) (* (2) *);
  (* c *) y := 1
END M.
