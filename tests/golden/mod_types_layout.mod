(* Type constructors: a subrange with a base name has no blank before "[";
   SET OF; arrays with two index types; pointers; enumerations. *)
MODULE TypesLayout;
TYPE
  Small = INTEGER[1..10];
  Digit = ['0'..'9'];
  Color = (red, green, blue);
  Hue = Color[red..green];
  Chars = SET OF CHAR;
  Colors = SET OF Color;
  Matrix = ARRAY [1..3], [1..3] OF REAL;
  Grid = ARRAY Small, Digit OF ARRAY Color OF BOOLEAN;
  Link = POINTER TO Matrix;
VAR m: Matrix; p: Link; s: Chars;
BEGIN
  m[1, 2] := 0.5;
  p^[3, 3] := m[1, 2];
  s := {'a'..'z', 'A'}
END TypesLayout.
