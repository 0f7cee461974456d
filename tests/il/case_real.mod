MODULE CaseReal;
(* exit: 21 *)
(* gm2: no, a REAL selector is accepted here only *)
CONST Low = 1.5;
VAR r: REAL; i, ExitCode: INTEGER;
BEGIN
  FOR i := 1 TO 4 DO
    CASE i OF 1: r := 1.5 | 2: r := 2.25 | 3: r := 9.0 ELSE r := -1.0 END;
    CASE r OF
      Low: ExitCode := ExitCode + 1
    | 2.0..3.0: ExitCode := ExitCode + 4
    | -1.0: ExitCode := ExitCode + 16
    ELSE
    END
  END
END CaseReal.
