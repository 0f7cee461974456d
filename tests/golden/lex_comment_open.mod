MODULE M;
VAR x: INTEGER;
(* opened (* twice *) closed once
END M.
