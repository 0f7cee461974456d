(* expect: status 57 *)
(* gm2: -fpim3 *)
MODULE PortableConsts;
(* Constant expressions built by gm2 alike: whole numbers, REAL and CHAR
   constants from others, bounds and BY steps that name constants. *)
CONST N = 6 * 7; M = N DIV 5 - 1; Neg = -M; Step = 2 * 3; Back = -Step;
      Lo = M - 7; Hi = Lo + 3; R = 2.5 * 2.0; Half = R / 10.0; First = 'A';
TYPE Small = [Lo..Hi];
VAR a: ARRAY Small OF INTEGER; i, n, ExitCode: INTEGER; r: REAL; c: CHAR;
BEGIN
  n := 0;
  FOR i := 0 TO 30 BY Step DO n := n + 1 END;       (* 6 *)
  FOR i := 30 TO 0 BY Back DO n := n + 1 END;       (* 6 more *)
  FOR i := Lo TO Hi DO a[i] := i END;
  r := Half;
  c := First;
  ExitCode := N + n - a[Hi] + 6;                    (* 42 + 12 - 3 + 6 *)
  IF (Neg = -7) & (r = 0.5) & (c = 'A') THEN ExitCode := ExitCode END;
  IF r # 0.5 THEN ExitCode := 0 END
END PortableConsts.
