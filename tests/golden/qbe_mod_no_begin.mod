MODULE ModNoBegin;
CONST N = 4;
VAR ExitCode: INTEGER;
END ModNoBegin.
