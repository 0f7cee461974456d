(* expect: status 15 *)
(* gm2: no, gm2 12 crashes on a BOOLEAN constant that is a relation *)
MODULE ConstIn;
(* IN between constants is a constant: it can be the value of a BOOLEAN constant. *)
TYPE Col = (red, green, blue);
CONST S = {1..5, 9}; B = 3 IN S; C = ~(6 IN S); D = (9 IN S) = TRUE; E = green IN {red..green}; F = 10 IN S;
VAR i, ExitCode: INTEGER; b: BOOLEAN;
BEGIN
  i := 9;
  IF B & C & D THEN ExitCode := 1 END;
  IF E & ~F THEN ExitCode := ExitCode + 2 END;
  b := i IN S;
  IF b & (5 IN S) & ~(0 IN S) THEN ExitCode := ExitCode + 4 END;
  i := 0;
  IF ~(i IN {1..5}) & (i + 1 IN {1..5}) THEN ExitCode := ExitCode + 8 END
END ConstIn.
