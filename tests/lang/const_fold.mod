(* expect: status 42 *)
(* gm2: no, gm2 12 crashes on a BOOLEAN constant defined by a relation (Big = N > 40) *)
MODULE ConstFold;
(* Constant expressions of every type, folded: bounds and steps that name constants. *)
CONST N = 6 * 7; M = N DIV 5 - 1; Neg = -M; Big = N > 40; Ch = 'A'; Next = 66;
      R = 2.5 * 2.0; Half = R / 10.0; Step = 2 * 3; Lo = M - 7; Hi = Lo + 3;
      Both = Big AND (Ch < 'B'); Wrap = 65536 * 65536 + 1;
TYPE Small = [Lo..Hi];
VAR a: ARRAY Small OF INTEGER; i, n, ExitCode: INTEGER; r: REAL; s: Small;
BEGIN
  n := 0;
  FOR i := 0 TO 30 BY Step DO n := n + 1 END;      (* 0, 6, ..., 30: 6 times *)
  FOR i := Lo TO Hi DO a[i] := i END;
  r := Half;
  s := Hi;
  IF Both & (Neg = -7) & (r = 0.5) & (Wrap = 1) THEN
    ExitCode := N + n - a[Lo] - s + 5     (* 42 + 6 - 0 - 3 + 5 *)
  END;
  ExitCode := ExitCode - 8
END ConstFold.
