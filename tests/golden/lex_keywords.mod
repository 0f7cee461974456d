MODULE M;
VAR begin, Begin, ENDE, MODx, IFF, To, iNTEGER: INTEGER;
BEGIN
  begin := 1; Begin := begin; ENDE := MODx DIV IFF MOD To;
  iNTEGER := Integer
END M.
