(* exit: 25 *)
MODULE Primes;
(* Counts the primes below Bound by trial division: n is prime when
   no d with d * d <= n divides it. *)
CONST
  Bound = 100;
VAR
  n, d, ExitCode: INTEGER;
  prime: BOOLEAN;
BEGIN
  ExitCode := 0;
  FOR n := 2 TO Bound - 1 DO
    prime := TRUE;
    d := 2;
    WHILE prime AND (d * d <= n) DO
      IF n MOD d = 0 THEN prime := FALSE END;
      d := d + 1
    END;
    IF prime THEN ExitCode := ExitCode + 1 END
  END
END Primes.
