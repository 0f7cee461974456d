MODULE M;
VAR	x:	INTEGER;
BEGIN
	x := 1;
		y	:= 2
END M.
