(* exit: 157 *)
(* language: whole *)
MODULE Sort;
(* Sorts a table of records by key with insertion sort, moving whole
   records, then checks that the keys ascend and that records of equal key
   kept their first order. The status is the position the records had
   before the sort, read from the record now in the middle. *)
CONST
  Count = 200;
  Last = Count - 1;
  Mid = Count DIV 2;
TYPE
  Item = RECORD
    key: INTEGER;
    place: INTEGER
  END;
VAR
  table: ARRAY [0..Last] OF Item;
  moving: Item;
  seed, i, j, ExitCode: INTEGER;
  sorted: BOOLEAN;
BEGIN
  (* pseudo-random keys from 0 to 999, with repeats *)
  seed := 7;
  FOR i := 0 TO Last DO
    seed := (seed * 75 + 74) MOD 65537;
    table[i].key := seed MOD 1000;
    table[i].place := i
  END;
  FOR i := 1 TO Last DO
    moving := table[i];
    j := i;
    (* AND evaluates both operands: table[j - 1] only while j > 0 *)
    LOOP
      IF j = 0 THEN EXIT END;
      IF table[j - 1].key <= moving.key THEN EXIT END;
      table[j] := table[j - 1];
      j := j - 1
    END;
    table[j] := moving
  END;
  sorted := TRUE;
  FOR i := 1 TO Last DO
    WITH table[i] DO
      IF (key < table[i - 1].key) OR
         (key = table[i - 1].key) & (place < table[i - 1].place) THEN
        sorted := FALSE
      END
    END
  END;
  ExitCode := 255;
  IF sorted THEN ExitCode := table[Mid].place MOD 256 END
END Sort.
