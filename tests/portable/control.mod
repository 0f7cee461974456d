(* Nested control flow over whole numbers and characters. *)
MODULE Control;

CONST
  limit = 20; step = 3;

VAR
  i, j, k, sum, steps: INTEGER;
  ch: CHAR;
  done, found: BOOLEAN;

BEGIN
  sum := 0; steps := 0; done := FALSE; found := FALSE;
  FOR i := 1 TO limit DO
    IF i MOD 2 = 0 THEN
      sum := sum + i
    ELSIF i MOD 3 = 0 THEN
      sum := sum - i;
      IF sum < 0 THEN sum := -sum END
    ELSE
      FOR j := i TO 1 BY -step DO
        CASE j MOD 4 OF
          0: k := j
        | 1, 2: k := j * 2
        | 3: k := j DIV 2; sum := sum + k
        ELSE
          k := 0
        END
      END
    END
  END;
  i := 0;
  WHILE (i < limit) & ~done DO
    i := i + 1;
    REPEAT
      steps := steps + 1;
      k := k - 1
    UNTIL (k <= 0) OR (steps > 100);
    IF steps > 50 THEN done := TRUE END
  END;
  ch := 'a';
  LOOP
    CASE ch OF
      'a'..'m': ch := 'z'
    | 'n'..'y', 'Z': found := TRUE; EXIT
    | "z": ch := 'n'
    ELSE
      EXIT
    END
  END;
  LOOP
    LOOP
      j := j + 1;
      IF j > 10 THEN EXIT END
    END;
    IF found OR (j > 20) THEN EXIT END
  END
END Control.
