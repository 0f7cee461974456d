MODULE LitNegation;
(* exit: 5 *)
(* gm2: no, a whole number assigned to a REAL is tolvar's own *)
VAR i, ExitCode: INTEGER; r: REAL; b: BOOLEAN;
BEGIN
  i := -5;
  i := -(-5);
  r := -(2.5);
  r := -(-2.5);
  i := -0;
  r := -(0.0);
  r := -1;
  ExitCode := -(-5)
END LitNegation.
