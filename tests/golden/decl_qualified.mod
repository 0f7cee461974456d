MODULE M;
IMPORT Lib;
VAR q: Lib.T;
  w: Lib.T.U;
  u: Nope.T;
  i: INTEGER;
BEGIN
  q := 'anything'; q := i
END M.
