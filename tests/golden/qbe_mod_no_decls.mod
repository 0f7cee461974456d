MODULE ModNoDecls;
BEGIN
END ModNoDecls.
