(* exit: 1 *)
MODULE Demo; CONST Max = 10; Half = 0.5; VAR i, ExitCode: INTEGER; r: REAL; BEGIN r := Half; i := 0; WHILE i < Max DO i := i + 1 END; IF i = Max THEN ExitCode := 1 ELSE ExitCode := 0 END; FOR i := 3 TO 1 BY -1 DO r := r + 1.0 END END Demo.
