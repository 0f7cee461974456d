Content-Length: 57

{"jsonrpc": "2.0", "method": "initialized", "params": {}}Content-Length: 475

{"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {"textDocument": {"uri": "file:///s.mod", "languageId": "modula2", "version": 1, "text": "MODULE Names;\nCONST Max = 100;\nTYPE Color = (Red, Green, Blue);\n  Point = RECORD x, y: INTEGER END;\n  Row = ARRAY [1..Max] OF Point;\nVAR count: INTEGER;\n  p: Point;\n  row: Row;\n  c: Color;\nBEGIN\n  count := Max;\n  p.x := count;\n  c := Green;\n  WITH p DO\n    y := x\n  END;\n  row[1].y := p.y\nEND Names.\n"}}}Content-Length: 155

{"jsonrpc": "2.0", "id": 1, "method": "textDocument/hover", "params": {"textDocument": {"uri": "file:///s.mod"}, "position": {"line": 11, "character": 3}}}Content-Length: 160

{"jsonrpc": "2.0", "id": 2, "method": "textDocument/definition", "params": {"textDocument": {"uri": "file:///s.mod"}, "position": {"line": 14, "character": 4}}}Content-Length: 122

{"jsonrpc": "2.0", "id": 3, "method": "textDocument/documentSymbol", "params": {"textDocument": {"uri": "file:///s.mod"}}}Content-Length: 160

{"jsonrpc": "2.0", "id": 4, "method": "textDocument/completion", "params": {"textDocument": {"uri": "file:///s.mod"}, "position": {"line": 14, "character": 4}}}Content-Length: 246

{"jsonrpc": "2.0", "method": "textDocument/didChange", "params": {"textDocument": {"uri": "file:///s.mod", "version": 2}, "contentChanges": [{"range": {"start": {"line": 10, "character": 2}, "end": {"line": 10, "character": 7}}, "text": "cnt"}]}}Content-Length: 107

{"jsonrpc": "2.0", "method": "textDocument/didClose", "params": {"textDocument": {"uri": "file:///s.mod"}}}Content-Length: 49

{"jsonrpc": "2.0", "id": 5, "method": "shutdown"}Content-Length: 36

{"jsonrpc": "2.0", "method": "exit"}