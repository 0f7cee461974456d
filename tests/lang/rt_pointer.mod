(* expect: run-time error *)
MODULE RtPointer;
(* Every pointer is NIL: p^ stops the program. *)
TYPE R = RECORD v: INTEGER END;
VAR p: POINTER TO R; ExitCode: INTEGER;
BEGIN
  ExitCode := 1;
  p^.v := 2
END RtPointer.
