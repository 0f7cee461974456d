MODULE Primes;
(* exit: 25 *)
(* The primes below 100, by trial division. *)
VAR n, d, count, ExitCode: INTEGER; prime: BOOLEAN;
BEGIN
  count := 0;
  FOR n := 2 TO 99 DO
    prime := TRUE; d := 2;
    WHILE prime & (d * d <= n) DO
      IF n MOD d = 0 THEN prime := FALSE END;
      d := d + 1
    END;
    IF prime THEN count := count + 1 END
  END;
  ExitCode := count
END Primes.
