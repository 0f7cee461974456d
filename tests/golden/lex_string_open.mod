MODULE M;
CONST s = 'abc