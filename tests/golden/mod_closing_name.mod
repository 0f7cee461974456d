(* The closing name is written as read, also when it differs. *)
MODULE Opening;
END Closing.
