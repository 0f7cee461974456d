MODULE M; BEGIN x := ( ] END M.
