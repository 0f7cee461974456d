MODULE M;
TYPE L = POINTER TO L;
  N = RECORD next: POINTER TO N; v: INTEGER END;
  Node = POINTER TO RECORD val: CHAR; link: Node END;
VAR l: L; n: N; q: Node;
BEGIN
  l := l^; l^ := NIL;
  n.next^.next^.v := 1;
  q^.link^.val := 'x';
  q := q^.link
END M.
