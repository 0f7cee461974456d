(* expect: status 31 *)
(* gm2: no, gm2 needs a type name before each set literal and compares no strings *)
MODULE TableFull;
(* Literals after the type descriptors have run out (Filler takes the last of them) are still strings and sets. *)
VAR s: SET OF [0..9]; a: ARRAY [0..3] OF CHAR; ExitCode: INTEGER;
TYPE Filler =
  ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF 
  ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF 
  ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF 
  ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF 
  ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF 
  ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF 
  ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF 
  ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF 
  ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF 
  ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF 
  ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF 
  ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF 
  ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF ARRAY [0..0] OF CHAR;
CONST Word = 'word';
BEGIN
  s := {1}; a := Word;
  IF s = {1} THEN ExitCode := 1 END;
  IF s # {2} THEN ExitCode := ExitCode + 2 END;
  IF ('ab' = 'ab') & ('ab' # 'abc') THEN ExitCode := ExitCode + 4 END;
  IF ({1} = {1}) & ({1, 2} # {1}) THEN ExitCode := ExitCode + 8 END;
  IF (a[3] = 'd') & (Word = 'word') THEN ExitCode := ExitCode + 16 END
END TableFull.
