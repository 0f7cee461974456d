(* Literals keep their source text: the quote kind, hexadecimal, exponent,
   leading zeros and a real without digits after its point. *)
MODULE Literals;
CONST hex = 0FFH; lead = 007; big = 1.5E3; tiny = 25.0E-2; bare = 3.;
  apos = 'a'; quot = "b"; q1 = "'"; q2 = '"'; none = '';
VAR i: INTEGER; r: REAL; c: CHAR;
BEGIN
  i := 0FFH + 007; r := 1.5E3; r := 2.5E+1; c := "x"; c := 'y'
END Literals.
