MODULE WithDepth;
(* WITH 17 and 24 deep over one record type: each END closes one scope,
   and the fields of the enclosing WITH resolve after it. *)
TYPE R = RECORD a, b : INTEGER END;
VAR r : R;
BEGIN
  WITH r DO
    a := 1;
    WITH r DO
      a := 2;
      WITH r DO
        a := 3;
        WITH r DO
          a := 4;
          WITH r DO
            a := 5;
            WITH r DO
              a := 6;
              WITH r DO
                a := 7;
                WITH r DO
                  a := 8;
                  WITH r DO
                    a := 9;
                    WITH r DO
                      a := 10;
                      WITH r DO
                        a := 11;
                        WITH r DO
                          a := 12;
                          WITH r DO
                            a := 13;
                            WITH r DO
                              a := 14;
                              WITH r DO
                                a := 15;
                                WITH r DO
                                  a := 16;
                                  WITH r DO
                                    a := 17;
                                    b := a
                                  END;
                                  b := 17
                                END;
                                b := 16
                              END;
                              b := 15
                            END;
                            b := 14
                          END;
                          b := 13
                        END;
                        b := 12
                      END;
                      b := 11
                    END;
                    b := 10
                  END;
                  b := 9
                END;
                b := 8
              END;
              b := 7
            END;
            b := 6
          END;
          b := 5
        END;
        b := 4
      END;
      b := 3
    END;
    b := 2
  END;
  WITH r DO
    a := 1;
    WITH r DO
      a := 2;
      WITH r DO
        a := 3;
        WITH r DO
          a := 4;
          WITH r DO
            a := 5;
            WITH r DO
              a := 6;
              WITH r DO
                a := 7;
                WITH r DO
                  a := 8;
                  WITH r DO
                    a := 9;
                    WITH r DO
                      a := 10;
                      WITH r DO
                        a := 11;
                        WITH r DO
                          a := 12;
                          WITH r DO
                            a := 13;
                            WITH r DO
                              a := 14;
                              WITH r DO
                                a := 15;
                                WITH r DO
                                  a := 16;
                                  WITH r DO
                                    a := 17;
                                    WITH r DO
                                      a := 18;
                                      WITH r DO
                                        a := 19;
                                        WITH r DO
                                          a := 20;
                                          WITH r DO
                                            a := 21;
                                            WITH r DO
                                              a := 22;
                                              WITH r DO
                                                a := 23;
                                                WITH r DO
                                                  a := 24;
                                                  b := a
                                                END;
                                                b := 24
                                              END;
                                              b := 23
                                            END;
                                            b := 22
                                          END;
                                          b := 21
                                        END;
                                        b := 20
                                      END;
                                      b := 19
                                    END;
                                    b := 18
                                  END;
                                  b := 17
                                END;
                                b := 16
                              END;
                              b := 15
                            END;
                            b := 14
                          END;
                          b := 13
                        END;
                        b := 12
                      END;
                      b := 11
                    END;
                    b := 10
                  END;
                  b := 9
                END;
                b := 8
              END;
              b := 7
            END;
            b := 6
          END;
          b := 5
        END;
        b := 4
      END;
      b := 3
    END;
    b := 2
  END
END WithDepth.
