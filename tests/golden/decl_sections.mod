MODULE Decls;
CONST N = 10; C = 'c'; R = 1.5; B = TRUE;
TYPE Idx = [1 .. N]; Color = (red, green, blue);
  Vec = ARRAY Idx, Color OF REAL;
  Rec = RECORD a, b: INTEGER; c: CHAR END;
  Bits = SET OF Color; P = POINTER TO Rec;
  Sub = INTEGER[0 .. 7]; Letters = ['a' .. 'z'];
VAR i: Idx; col: Color; ch: Letters;
CONST Twice = N * 2;
VAR v: Vec; r: Rec; s: Bits; p: P;
TYPE
VAR
CONST
END Decls.
