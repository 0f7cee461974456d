MODULE M;
VAR a, a: INTEGER;
CONST c = 1;
VAR c: CHAR;
TYPE E = (red, green, red);
CONST TRUE = 'x';
TYPE M = CHAR;
  INTEGER = REAL;
  R = RECORD f: INTEGER; g, f: CHAR; a: BOOLEAN END;
END M.
