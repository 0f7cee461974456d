MODULE M;
BEGIN
  y := 1; z := 2
END M.
