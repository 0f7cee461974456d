MODULE M;
TYPE T = T;
  U = [U .. U];
  S = U;
VAR t: T; s: S;
BEGIN
  t := 1; s := 'x'
END M.
