(* Both import forms, qualified names as types and in designators. *)
MODULE Imports;
FROM InOut IMPORT WriteInt, WriteLn;
IMPORT Storage, SYSTEM;
TYPE Addr = SYSTEM.ADDRESS;
VAR a: Addr; w: InOut.Word;
BEGIN
  a := Storage.heap;
  w := WriteInt
END Imports.
