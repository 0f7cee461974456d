MODULE M;
CONST a = 0FFH; b = 17; c = FFH;
  d = 1.; e = 1.5E+3; f = 2.5E-2;
  g = 1.5e3;
END M.
