MODULE ModPoolNoBegin;
CONST A = 1.5; N = 3; B = 2.5;
END ModPoolNoBegin.
