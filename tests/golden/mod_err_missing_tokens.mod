(* Missing tokens are reported and their pieces still written: a ";" after
   a declaration, THEN, DO, ":=" and the END of a WHILE. *)
MODULE Missing;
VAR a: INTEGER
    b: BOOLEAN;
BEGIN
  IF b a := 1 END;
  FOR a := 1 TO 3 b := FALSE END;
  a 2;
  WHILE b DO a := 0
END Missing.
