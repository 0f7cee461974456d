(* exit: 111 *)
MODULE Collatz;
(* Number of Collatz steps from Start down to 1: halve an even
   number, replace an odd one by 3n + 1. *)
CONST
  Start = 27;
VAR
  n, ExitCode: CARDINAL;
BEGIN
  n := Start;
  ExitCode := 0;
  LOOP
    IF n = 1 THEN EXIT END;
    IF n MOD 2 = 0 THEN
      n := n DIV 2
    ELSE
      n := 3 * n + 1
    END;
    ExitCode := ExitCode + 1
  END
END Collatz.
