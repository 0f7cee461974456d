MODULE FlowRepeat;
(* REPEAT: the body, the condition, then a jump back while it is false. *)
VAR i, j: INTEGER;
BEGIN
  REPEAT i := i - 1 UNTIL i = 0
END FlowRepeat.
