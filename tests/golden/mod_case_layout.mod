(* CASE: label lists, ranges, empty arms, the "| " that starts each later
   arm, CASE's "ELSE " with its trailing blank; IF's ELSE has none. *)
MODULE CaseLayout;
VAR ch: CHAR; n, k: INTEGER;
BEGIN
  CASE ch OF
    'a', 'e', 'i': n := 1; k := 1
  | '0'..'9', "_": n := 2
  | 
  ELSE n := 0; k := 0
  END;
  CASE n OF | 1: k := 1 | 2..4, 7: k := 2 | END;
  CASE n OF END;
  IF n = 0 THEN k := 0 ELSE k := 1 END
END CaseLayout.
