(* expect: error *)
MODULE ImportedType;
(* A variable of an imported or qualified type has no layout: nothing here defines the type. *)
FROM Lib IMPORT T;
VAR x: T; y: Lib.U; ExitCode: INTEGER;
BEGIN
  y := 5;
  ExitCode := y
END ImportedType.
