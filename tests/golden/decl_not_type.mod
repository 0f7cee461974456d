MODULE M;
CONST k = 1;
VAR x: x;
  y: k;
  z: TRUE;
  m: M;
END M.
