MODULE M;
CONST s = 'ab
cd'; q = "it's";
VAR s: INTEGER;
CONST t = 'abcd';
END M.
