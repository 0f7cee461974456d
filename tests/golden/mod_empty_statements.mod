(* A ";" right before END, UNTIL, ELSE, ELSIF and "|" leaves a line of blanks;
   empty sections and ";;" are kept as empty statements. *)
MODULE EmptyStats;
CONST
TYPE
VAR i, n: INTEGER; b: BOOLEAN;
BEGIN
  n := 0;;
  IF n = 0 THEN n := 1; ELSIF n = 1 THEN n := 2; ELSE n := 3; END;
  REPEAT n := n - 1; UNTIL n <= 0;
  WHILE n < 3 DO n := n + 1; END;
  LOOP b := TRUE; EXIT; END;
  FOR i := 1 TO 2 DO ; END;
  CASE n OF 1: n := 2; | 2: n := 3; ELSE n := 0; END;
END EmptyStats.
