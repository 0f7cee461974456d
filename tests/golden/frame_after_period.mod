MODULE M;
END M. ? 'open
(* open
