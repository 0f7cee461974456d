(* exit: 168 *)
(* language: whole *)
MODULE Sieve;
(* Counts the primes below Bound with the sieve of Eratosthenes: every
   multiple of a prime, from its square on, is struck out of the table. *)
CONST
  Bound = 1000;
  Last = Bound - 1;
VAR
  composite: ARRAY [0..Last] OF BOOLEAN;
  n, m, ExitCode: INTEGER;
BEGIN
  FOR n := 0 TO Last DO composite[n] := FALSE END;
  ExitCode := 0;
  FOR n := 2 TO Last DO
    IF ~composite[n] THEN
      ExitCode := ExitCode + 1;
      (* n * n only where it cannot overflow: n <= Last DIV n *)
      IF n <= Last DIV n THEN
        m := n * n;
        WHILE m <= Last DO
          composite[m] := TRUE;
          m := m + n
        END
      END
    END
  END
END Sieve.
