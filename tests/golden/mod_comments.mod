(* Comments are dropped everywhere; (* nested *) ones too. *)
MODULE (* a *) Comments (* b *);
(* before a section *) VAR (* c *) x (* d *) , y: (* e *) INTEGER (* f *);
BEGIN (* g *)
  x := (* h *) 1 (* i *) + y; (* j *)
  (* k *) y := x (* l *)
(* m *) END (* n *) Comments (* o *) . (* after the end *)
