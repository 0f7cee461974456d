"""The language server driven through the protocol's life cycle by a
scripted client, and its answers to bad input.

    lsp_test.py TOLVAR_LSP TOLVAR_CC FIXTURES

FIXTURES holds names.mod (hover, definition, symbols, completion) and the
module with errors whose diagnostics must be those tolvar-cc prints."""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lsp_client import Client  # noqa: E402

server, tolvar_cc, fixtures = (os.path.abspath(a) for a in sys.argv[1:4])
failures = []


def check(name, cond, detail=""):
    if not cond:
        failures.append(name)
        print("FAIL %s %s" % (name, detail))


def read(name):
    with open(os.path.join(fixtures, name), encoding="latin-1") as f:
        return f.read()


ERRORS = os.path.join(os.path.dirname(os.path.abspath(fixtures)), "cc", "enriched.mod")
NAMES = read("names.mod")
URI = "file:///work/names.mod"


def open_doc(c, uri, text):
    c.notify("textDocument/didOpen",
             {"textDocument": {"uri": uri, "languageId": "modula2", "version": 1, "text": text}})
    return c.note("textDocument/publishDiagnostics")["params"]


def at(text, needle, nth=1, offset=0):
    """The protocol position of the nth occurrence of needle (plus offset)."""
    i = -1
    for _ in range(nth):
        i = text.index(needle, i + 1)
    i += offset
    line = text.count("\n", 0, i)
    return {"line": line, "character": i - (text.rfind("\n", 0, i) + 1)}


def hover(c, uri, pos):
    r = c.call("textDocument/hover", {"textDocument": {"uri": uri}, "position": pos})["result"]
    return r["contents"]["value"] if r else None


def definition(c, uri, pos):
    return c.call("textDocument/definition", {"textDocument": {"uri": uri}, "position": pos})["result"]


def cc_messages(text):
    """tolvar-cc's messages for a source text: (line, column, kind, text)."""
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "m.mod"), "w", encoding="latin-1") as f:
            f.write(text)
        r = subprocess.run([tolvar_cc, "-fsyntax-only", "m.mod"], cwd=d, capture_output=True, text=True,
                           encoding="latin-1")
    out = []
    for line in r.stderr.splitlines():
        m = re.match(r"^m\.mod:(\d+):(\d+): (error|warning|note): (.*)$", line)
        if m:
            out.append((int(m.group(1)), int(m.group(2)), m.group(3), m.group(4)))
    return out


def messages(d):
    """The diagnostics as tolvar-cc's messages: (line, column, kind, text)."""
    return [(x["range"]["start"]["line"] + 1, x["range"]["start"]["character"] + 1,
             {1: "error", 2: "warning", 3: "note"}[x["severity"]], x["message"]) for x in d["diagnostics"]]


def life_cycle():
    # The server runs in a folder with gen/ and gen_qbe/, where a compiler
    # would write: they and the folder stay empty.
    folder = tempfile.TemporaryDirectory()
    for sub in ("gen", "gen_qbe"):
        os.mkdir(os.path.join(folder.name, sub))
    c = Client(server, cwd=folder.name)
    r = c.call("textDocument/hover", {"textDocument": {"uri": URI}, "position": {"line": 0, "character": 0}})
    check("before initialize", r.get("error", {}).get("code") == -32002, r)
    r = c.call("initialize", {"processId": None, "rootUri": None, "capabilities": {}})
    caps = r["result"]["capabilities"]
    check("capabilities", caps.get("hoverProvider") and caps.get("definitionProvider")
          and caps.get("documentSymbolProvider") and "completionProvider" in caps
          and caps["textDocumentSync"]["change"] == 1, caps)
    c.notify("initialized", {})

    # Diagnostics: the same lines, columns and texts as tolvar-cc's.
    with open(ERRORS, encoding="latin-1") as f:
        errors = f.read()
    d = open_doc(c, "file:///work/enriched.mod", errors)
    got, want = messages(d), cc_messages(errors)
    check("diagnostics as tolvar-cc", got == want and len(want) > 3, "\n got %r\nwant %r" % (got, want))
    # Each range covers its token: the undeclared name's whole spelling.
    cnt = [x for x in d["diagnostics"] if "'cnt'" in x["message"]]
    check("range of a token", cnt and cnt[0]["range"]["end"]["character"] - cnt[0]["range"]["start"]["character"] == 3,
          cnt)

    # A warning of tolvar-cc's is one of severity 2.
    warn = "MODULE W;\nVAR d: [0..9];\nBEGIN\n  d := 10\nEND W.\n"
    d = open_doc(c, "file:///work/warn.mod", warn)
    check("warning as tolvar-cc", messages(d) == cc_messages(warn) and [x["severity"] for x in d["diagnostics"]] == [2],
          (messages(d), cc_messages(warn)))

    # A change that mends the module clears its diagnostics; a change that breaks it brings one
    # (and its note: the declared name one letter away).
    d = open_doc(c, URI, NAMES)
    base = cc_messages(NAMES)
    check("module of the whole language", d["uri"] == URI and messages(d) == base == [], (messages(d), base))
    broken = NAMES.replace("count := Max;", "count := Mux;")
    c.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 2},
                                        "contentChanges": [{"text": broken}]})
    d = c.note("textDocument/publishDiagnostics")["params"]
    mux = [x for x in d["diagnostics"] if "Mux" in x["message"]]
    check("change brings an error", messages(d) == cc_messages(broken) and len(d["diagnostics"]) == len(base) + 2
          and mux and mux[0]["message"] == "undeclared identifier 'Mux'"
          and mux[0]["range"]["start"] == at(broken, "Mux"), d)
    c.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 3},
                                        "contentChanges": [{"text": NAMES}]})
    d = c.note("textDocument/publishDiagnostics")["params"]
    check("change mends it", messages(d) == base, d)

    # Hover: kind and type of the name under the cursor, wherever it stands.
    hovers = [
        ("variable", at(NAMES, "count :=", 1, 2), "VAR count: INTEGER"),
        ("constant", at(NAMES, "Max;"), "CONST Max = 100"),
        ("record variable", at(NAMES, "p.x"), "VAR p: Point\nTYPE Point = RECORD x, y: INTEGER END"),
        ("array type", at(NAMES, "row: Row", 1, 6), "TYPE Row = ARRAY [1..Max] OF Point"),
        ("field", at(NAMES, "p.x", 1, 2), "x: INTEGER  (field of Point)"),
        ("field in WITH", at(NAMES, "y := x", 1, 5), "x: INTEGER  (field of Point)"),
        ("enumeration constant", at(NAMES, "Green;"), "CONST Green\nTYPE Color = (Red, Green, Blue)"),
        ("predefined type", at(NAMES, "INTEGER;"), "TYPE INTEGER"),
    ]
    for name, pos, want in hovers:
        got = hover(c, URI, pos)
        check("hover " + name, got == "```modula2\n%s\n```" % want, repr(got))
    check("hover off a name", hover(c, URI, at(NAMES, ":= Max")) is None)

    # Definition: the declaration's name; fields through a selector and in WITH.
    definitions = [
        ("variable", at(NAMES, "count :="), at(NAMES, "count")),
        ("type", at(NAMES, "p: Point", 1, 3), at(NAMES, "Point =")),
        ("field", at(NAMES, "p.x", 1, 2), at(NAMES, "x, y")),
        ("field after index", at(NAMES, "].y", 1, 2), at(NAMES, "y: INTEGER")),
        ("field in WITH", at(NAMES, "y := x"), at(NAMES, "y: INTEGER")),
        ("enumeration constant", at(NAMES, "Green;"), at(NAMES, "Green")),
        ("closing module name", at(NAMES, "END Names", 1, 4), at(NAMES, "Names")),
    ]
    for name, pos, want in definitions:
        got = definition(c, URI, pos)
        check("definition " + name, got is not None and got["uri"] == URI and got["range"]["start"] == want,
              "%r want %r" % (got, want))
    check("definition of a predefined name", definition(c, URI, at(NAMES, "INTEGER;")) is None)

    # Symbols: constants, types, variables, enumeration constants and fields as children.
    syms = c.call("textDocument/documentSymbol", {"textDocument": {"uri": URI}})["result"]
    flat = [(s["name"], s["kind"]) for s in syms]
    check("symbols", flat == [("Max", 14), ("Color", 23), ("Point", 23), ("Row", 23), ("count", 13),
                              ("p", 13), ("row", 13), ("c", 13)], flat)
    color = syms[1]
    check("enumeration constants", [(s["name"], s["kind"]) for s in color["children"]]
          == [("Red", 22), ("Green", 22), ("Blue", 22)], color)
    check("fields", [s["name"] for s in syms[2]["children"]] == ["x", "y"], syms[2])
    check("symbol detail", syms[4].get("detail") == "INTEGER", syms[4])

    # Completion: the names in scope, the keywords, and a WITH's fields inside it.
    def labels(pos):
        r = c.call("textDocument/completion", {"textDocument": {"uri": URI}, "position": pos})["result"]
        return {i["label"]: i["kind"] for i in r["items"]}
    inside = labels(at(NAMES, "y := x"))
    check("completion names", all(n in inside for n in ("count", "Max", "Point", "Green", "INTEGER", "TRUE")), inside)
    check("completion keywords", inside.get("WHILE") == 14 and inside.get("END") == 14, inside)
    check("completion in WITH", inside.get("x") == 5 and inside.get("y") == 5, inside)
    outside = labels(at(NAMES, "row[1]"))
    check("completion outside WITH", "x" not in outside and "count" in outside, outside)
    check("completion of a field", labels(at(NAMES, "p.x", 1, 2)) == {"x": 5, "y": 5})
    check("completion of a field begun", labels(at(NAMES, "p.x", 1, 3)) == {"x": 5, "y": 5})
    # A name that is missing is no declaration: the keyword before it stays a keyword.
    missing = "MODULE G;\nFROM IMPORT x;\nVAR n: CHAR;\nEND G.\n"
    guri = "file:///work/missing.mod"
    open_doc(c, guri, missing)
    syms = c.call("textDocument/documentSymbol", {"textDocument": {"uri": guri}})["result"]
    check("missing name", [s["name"] for s in syms] == ["n"] and hover(c, guri, at(missing, "FROM")) is None
          and hover(c, guri, at(missing, "x;")) == "```modula2\nIMPORT x\n```", syms)

    # Nested records and a type named by another type's name.
    nested = ("MODULE F;\nTYPE In = RECORD v: CHAR END;\n  Out = RECORD i: In; w: RECORD z: INTEGER END END;\n"
              "  Alias = Out;\nVAR o: Alias;\nBEGIN\n  o.i.v := 'a';\n  o.w.z := 1\nEND F.\n")
    nuri = "file:///work/nested.mod"
    open_doc(c, nuri, nested)

    def nested_labels(pos):
        r = c.call("textDocument/completion", {"textDocument": {"uri": nuri}, "position": pos})["result"]
        return sorted(i["label"] for i in r["items"])
    check("completion through an alias", nested_labels(at(nested, "o.i.v", 1, 2)) == ["i", "w"])
    check("completion of a nested record", nested_labels(at(nested, "o.i.v", 1, 4)) == ["v"])
    check("completion of an anonymous record", nested_labels(at(nested, "o.w.z", 1, 4)) == ["z"])
    got = definition(c, nuri, at(nested, "o.i.v", 1, 4))
    check("definition of a nested field", got is not None and got["range"]["start"] == at(nested, "v: CHAR"), got)
    check("hover of a field of a field", hover(c, nuri, at(nested, "o.w.z", 1, 4)) == "```modula2\nz: INTEGER  (field of w)\n```",
          hover(c, nuri, at(nested, "o.w.z", 1, 4)))
    early = labels(at(NAMES, "TYPE"))
    check("completion before a declaration", "Max" in early and "count" not in early, early)

    # Life cycle: shutdown answers null, then requests are refused, exit ends with 0.
    r = c.call("shutdown")
    check("shutdown", "result" in r and r["result"] is None, r)
    r = c.call("textDocument/hover", {"textDocument": {"uri": URI}, "position": {"line": 0, "character": 0}})
    check("after shutdown", r.get("error", {}).get("code") == -32600, r)
    c.notify("exit")
    check("exit status after shutdown", c.wait() == 0)
    written = [os.path.join(r, f) for r, _, files in os.walk(folder.name) for f in files]
    check("no file written", written == [], written)
    folder.cleanup()


def bad_input():
    c = Client(server)
    c.call("initialize", {"capabilities": {}})
    c.notify("initialized", {})
    rows = [
        ("malformed JSON", b'Content-Length: 9\r\n\r\n{"id": 1,', -32700, None),
        ("no Content-Length", b'Content-Type: x\r\n\r\n', -32700, None),
        ("a length that is no number", b'Content-Length: abc\r\n\r\n', -32700, None),
        ("not an object", b'Content-Length: 2\r\n\r\n[]', -32600, None),
        ("no method", b'Content-Length: 24\r\n\r\n{"jsonrpc":"2.0","id":7}', -32600, 7),
    ]
    for name, data, code, id in rows:
        c.raw(data)
        m = c.read()
        check("bad input: " + name, m.get("error", {}).get("code") == code and m.get("id") == id, m)
    # A Content-Length shorter than its body: the cut body is no JSON, and the
    # next message is found again behind its tail.
    body = b'{"jsonrpc":"2.0","id":50,"method":"shutdownx"}'
    c.raw(b"Content-Length: %d\r\n\r\n" % (len(body) - 5) + body)
    m = c.read()
    check("short Content-Length", m.get("error", {}).get("code") == -32700, m)
    r = c.call("textDocument/foo", {})
    check("found again after a short length", r.get("error", {}).get("code") == -32601, r)
    r = c.call("textDocument/hover", {"textDocument": {"uri": "file:///never.mod"},
                                      "position": {"line": 0, "character": 0}})
    check("document never opened", r.get("error", {}).get("code") == -32602, r)
    r = c.call("textDocument/hover", {"textDocument": {"uri": URI}})
    check("params without position", r.get("error", {}).get("code") == -32602, r)
    r = c.send({"jsonrpc": "2.0", "id": {"x": 1}, "method": "shutdown"})
    m = c.read()
    check("an id that is an object", m.get("error", {}).get("code") == -32600, m)
    # A document of 10 MB: one message, no crash; the server answers on.
    big = "MODULE Big;\n" + "(* " + "x" * (10 << 20) + " *)\nEND Big.\n"
    d = open_doc(c, "file:///work/big.mod", big)
    check("10 MB document", [x["message"] for x in d["diagnostics"]] == ["source file too large (over 524288 bytes)"],
          d["diagnostics"][:2])
    r = c.call("textDocument/documentSymbol", {"textDocument": {"uri": "file:///work/big.mod"}})
    check("answers on a 10 MB document", r.get("result") == [], r)
    c.notify("textDocument/didClose", {"textDocument": {"uri": "file:///work/big.mod"}})
    c.note("textDocument/publishDiagnostics")
    # Deep nesting ends the parse with one message, not the server.
    deep = "MODULE D; VAR x: INTEGER; BEGIN x := " + "(" * 200000 + "1" + ")" * 200000 + " END D."
    d = open_doc(c, "file:///work/deep.mod", deep)
    check("nesting too deep", len(d["diagnostics"]) == 1, d["diagnostics"][:2])
    # Memory across 10,000 edits: what the first thousand take, the rest do not add to.
    open_doc(c, URI, NAMES)
    for i in range(10000):
        text = NAMES.replace("count := Max;", "count := Max + %d;" % i) if i % 2 else NAMES
        c.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": i + 2},
                                            "contentChanges": [{"text": text}]})
        c.note("textDocument/publishDiagnostics")
        if i == 999:
            rss = c.rss_kib()
    grown = c.rss_kib() - rss
    check("memory across 10,000 edits", grown < 4096, "grew by %d KiB" % grown)
    r = c.call("textDocument/hover", {"textDocument": {"uri": URI}, "position": at(NAMES, "count :=")})
    check("answers after all that", "VAR count" in r["result"]["contents"]["value"], r)
    # Exit without shutdown: status 1.
    c.notify("exit")
    check("exit status without shutdown", c.wait() == 1)


life_cycle()
bad_input()
if failures:
    print("%d failed: %s" % (len(failures), ", ".join(failures)))
    sys.exit(1)
print("all cases passed")
