(* exit: 50 *)
MODULE Traffic;
(* A traffic light as a state machine, stepped once a second for Ticks
   seconds. Each state lasts its own number of seconds; the exit status
   is the number of seconds the light showed green. *)
TYPE
  Light = (Red, RedAmber, Green, Amber);
CONST
  Ticks = 150;
VAR
  light: Light;
  left, t, ExitCode: INTEGER;
BEGIN
  light := Red;
  left := 30;
  ExitCode := 0;
  FOR t := 1 TO Ticks DO
    IF light = Green THEN ExitCode := ExitCode + 1 END;
    left := left - 1;
    IF left = 0 THEN
      CASE light OF
        Red:      light := RedAmber; left := 2
      | RedAmber: light := Green;    left := 25
      | Green:    light := Amber;    left := 3
      | Amber:    light := Red;      left := 30
      END
    END
  END
END Traffic.
