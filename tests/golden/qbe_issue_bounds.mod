MODULE IssueBounds;
(* exit: 13 *)
CONST Lo = 2; Hi = 12;
TYPE Range = [Lo..Hi];
  Wide = [Lo - 1 .. Hi * 2];
  Table = ARRAY [1..Hi + 1] OF INTEGER;
  Flags = SET OF [Lo..Hi];
  Node = RECORD key: [0..Hi]; next: POINTER TO ARRAY [Lo..Hi] OF CHAR END;
VAR r: Range; w: Wide; ExitCode: [Lo..Hi * 20];
BEGIN
  r := Hi; w := 1;
  ExitCode := r + w
END IssueBounds.
