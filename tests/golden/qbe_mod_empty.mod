MODULE ModEmpty;
END ModEmpty.
