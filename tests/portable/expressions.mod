(* Enumerations, subranges, constants and every operator spelling. *)
MODULE Expressions;

CONST
  max = 100; min = -max; mask = 0FFH; mid = (max + min) DIV 2;
  letter = 'q'; quote = "'";

TYPE
  Day = (mon, tue, wed, thu, fri, sat, sun);
  Work = [mon..fri];
  Percent = INTEGER[0..100];

VAR
  d: Day;
  w: Work;
  p: Percent;
  i, j: INTEGER;
  a, b, c: BOOLEAN;
  ch: CHAR;

BEGIN
  i := mask; j := -(i MOD 7) + mid;
  p := 50; d := tue;
  a := (i # j) AND (i <> 0); b := NOT a OR (j >= i);
  c := ~(a & b) OR (~a & ~b) OR (a = b);
  IF (d > mon) & (d <= sun) THEN d := sat END;
  i := ((i + j) * (i - j)) DIV (2 * 3) MOD max;
  j := +i - (-1);
  ch := letter;
  IF (ch < 'z') OR (ch = quote) THEN ch := "z" END;
  CASE d OF
    mon..wed: p := 10
  | thu, fri: p := 20
  ELSE p := 0
  END
END Expressions.
