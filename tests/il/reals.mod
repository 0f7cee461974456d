MODULE Reals;
(* exit: 63 *)
(* Real constants, negative reals and every comparison. A whole number assigned
   to a REAL, which GNU Modula-2 refuses, is in whole_to_real.mod. *)
CONST Pi = 3.14159; MinusHalf = -0.5; Big = 1.5E3; Small = 25.0E-3; Zero = 0.0;
VAR r, s, t, z: REAL; n, ExitCode: INTEGER;
BEGIN
  r := Pi * 2.0;
  s := MinusHalf + Big * Small;
  t := -s;
  IF (r > 6.28) & (r < 6.29) THEN n := n + 1 END;
  IF s = 37.0 THEN n := n + 2 END;
  IF t <= -37.0 THEN n := n + 4 END;
  IF t >= -37.0 THEN n := n + 8 END;
  IF t # s THEN n := n + 16 END;
  z := Zero;
  IF (z = -Zero) & (z < Small) THEN n := n + 32 END;
  IF t > s THEN n := n + 64 END;
  ExitCode := n
END Reals.
