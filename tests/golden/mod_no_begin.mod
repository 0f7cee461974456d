(* Declarations and no body: the section's closing break and the break
   before END both end a line at level 0, leaving an empty line. *)
MODULE NoBegin;
CONST limit = 100;
VAR count: CARDINAL;
END NoBegin.
