MODULE M;
CONST a = 'abcd';
  b = a;
END M.
