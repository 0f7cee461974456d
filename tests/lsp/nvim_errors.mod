MODULE Typed;
VAR count, total: INTEGER;
  ok: BOOLEAN;
BEGIN
  count := 1;
  total := cuont + 2;
  ok := count;
  WHILE total DO count := 0 END;
  total := 2
  total := 3
END Typed.
