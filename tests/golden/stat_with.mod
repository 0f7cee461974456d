MODULE M;
TYPE R = RECORD a: INTEGER; s: RECORD a: CHAR END END;
VAR r: R; a: BOOLEAN; x: INTEGER;
BEGIN
  WITH r DO
    a := 1;
    WITH s DO a := 'c' END;
    a := 2;
    FOR a := 1 TO 3 DO END
  END;
  a := TRUE;
  WITH r DO a := TRUE END;
  a := 1;
  WITH x DO END;
  WITH nothing DO END
END M.
