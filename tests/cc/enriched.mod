MODULE Enriched;
FROM Lib IMPORT imp;
TYPE R = RECORD key: INTEGER END; A = ARRAY [0..9] OF R;
CONST Name = 'abc';
VAR s: A; top, top: INTEGER; b: BOOLEAN; set: SET OF CHAR;
BEGIN
  top := s[top].key;
  cnt := 1;
  b := 3 IN {1, 2};
  imp := 2;
  FOR top := 1 TO 9 BY top DO END;
  WITH s[1] DO key := 1 END;
  EXIT;
  REPEAT
    top := 1
  UNTIL b;
  top := 2
  top := 3
END Enriched.
