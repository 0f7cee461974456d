MODULE MarkerCap;
(* An error far right on a long line: the marker's blanks stop at column 1024. *)
VAR x: INTEGER;
BEGIN
  y := 1;
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            z := 2;
  x := 3
END MarkerCap.
