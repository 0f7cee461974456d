MODULE M;
VAR x: INTEGER; ignored
END M.
