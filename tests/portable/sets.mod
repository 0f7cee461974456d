(* Set types, membership and set comparison. *)
MODULE Sets;

TYPE
  Color = (red, orange, yellow, green, blue, violet);
  Colors = SET OF Color;
  Small = [0..15];
  Bits = SET OF Small;
  Palette = RECORD warm, cold: Colors END;

VAR
  warm, cold, none: Colors;
  pal: Palette;
  c: Color;
  a, b: Bits;
  n: Small;
  same: BOOLEAN;

BEGIN
  cold := warm; none := cold;
  pal.warm := warm; pal.cold := none;
  IF (warm = cold) & (pal.cold # none) THEN same := FALSE END;
  c := red;
  WHILE c < violet DO
    IF c IN warm THEN
      cold := warm
    ELSIF (c IN pal.cold) OR (c = yellow) THEN
      warm := none
    END;
    IF c = blue THEN c := violet ELSE c := green END
  END;
  a := b;
  n := 3;
  same := (n IN a) = (n IN b);
  same := (a = b) OR (a <> b) AND NOT same
END Sets.
