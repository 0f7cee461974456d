(* exit: 49 *)
MODULE Leap;
(* Counts the leap years from First to Last: a year divisible by 4 is a
   leap year unless it is a century year not divisible by 400. *)
CONST
  First = 1901;
  Last = 2100;
VAR
  year, ExitCode: INTEGER;
  leap: BOOLEAN;
BEGIN
  year := First;
  ExitCode := 0;
  REPEAT
    leap := (year MOD 4 = 0) & ~(year MOD 100 = 0) OR (year MOD 400 = 0);
    IF leap THEN ExitCode := ExitCode + 1 END;
    year := year + 1
  UNTIL year > Last
END Leap.
