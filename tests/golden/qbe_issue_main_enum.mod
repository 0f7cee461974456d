MODULE IssueMainEnum;
TYPE Fn = (start, main, finish);
VAR f: Fn;
BEGIN
  f := finish
END IssueMainEnum.
