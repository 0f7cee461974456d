(* expect: status 10 *)
MODULE WarningSubrange;
(* A constant outside a scalar variable's subrange is stored, with a warning. *)
VAR d: [0..9]; ExitCode: INTEGER;
BEGIN
  d := 10;
  ExitCode := d
END WarningSubrange.
