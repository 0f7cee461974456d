MODULE IssueDeepExit;
(* exit: 18 *)
(* 18 nested LOOPs: every EXIT leaves its innermost one. *)
VAR n, ExitCode: INTEGER;
BEGIN
  LOOP
    LOOP
      LOOP
        LOOP
          LOOP
            LOOP
              LOOP
                LOOP
                  LOOP
                    LOOP
                      LOOP
                        LOOP
                          LOOP
                            LOOP
                              LOOP
                                LOOP
                                  LOOP
                                    LOOP
                                      n := 1; EXIT
                                    END;
                                    n := n + 1; EXIT
                                  END;
                                  n := n + 1; EXIT
                                END;
                                n := n + 1; EXIT
                              END;
                              n := n + 1; EXIT
                            END;
                            n := n + 1; EXIT
                          END;
                          n := n + 1; EXIT
                        END;
                        n := n + 1; EXIT
                      END;
                      n := n + 1; EXIT
                    END;
                    n := n + 1; EXIT
                  END;
                  n := n + 1; EXIT
                END;
                n := n + 1; EXIT
              END;
              n := n + 1; EXIT
            END;
            n := n + 1; EXIT
          END;
          n := n + 1; EXIT
        END;
        n := n + 1; EXIT
      END;
      n := n + 1; EXIT
    END;
    n := n + 1; EXIT
  END;
  ExitCode := n
END IssueDeepExit.
