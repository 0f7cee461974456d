MODULE IssueMainConst;
(* A data object $main would clash with the function $main. *)
CONST main = 1; Main = 2; MAIN = 3;
TYPE main1 = INTEGER;
VAR x: main1;
END IssueMainConst.
