#!/usr/bin/env python3
"""Checks the QBE IL that tolvar writes, and runs it.

  il_check.py check FILE.ssa...          structural check of each file
  il_check.py golden DIR                 structural check of every DIR/x.ssa
                                         whose x.out ends in "Parsed correctly"
  il_check.py run FILE.ssa               interprets $main, prints its result
  il_check.py exits TOLVAR FILE.mod...   compiles each source that carries an
                                         "(* exit: N *)" comment, checks and
                                         interprets the IL, compares with N
  il_check.py gm2 TOLVAR FILE.mod...     as exits, and also builds the source
                                         with GNU Modula-2 and compares the
                                         exit status of that program
  il_check.py table TOLVAR FILE...       each line of FILE is one module,
                                         marked "(* exit: N *)" (run as by
                                         exits) or "(* error: MESSAGE *)"
                                         (tolvar must list that error)
  il_check.py dialect TOLVAR BRENIC TABLE README
                                         the table as by table, with the rows
                                         below; then every code block of the
                                         README's section "Differences from
                                         other Modula-2 compilers" must stand
                                         in one row of TABLE, line by line
  il_check.py qbe DIR                    every DIR/x.ssa whose x.out ends in
                                         "Parsed correctly" through QBE; where
                                         x.status exists, the program is
                                         linked, run and its status compared
                                         (UPDATE=1 writes x.status for every
                                         case whose $main returns ExitCode)
  il_check.py selftest                   the checks against known-bad IL

QBE is found as $QBE, then qbe on PATH, then ../shared/tools/qbe from the
project's root. Where it is found, exits, gm2 and table also build every
program with QBE and cc and compare its exit status; without it they say so
and the qbe command reports itself skipped (status 77). A $QBE that names no
executable file is a failure, never a skip.

The structural check covers the IL subset tolvar writes: data definitions
before one exported function $main; instructions only inside it; each
temporary assigned exactly once, before any use in file order, and used with
the type it was defined with; each label written once, every jump target
written, the first block never a target; every jmp, jnz and ret followed by
a label or the closing brace; loads and stores typed like the data object
they touch; and every use of a temporary in a reachable block reached only
through its assignment (the assigning block dominates the using one).

The interpreter runs that subset with QBE's meaning: w values wrap around
at 32 bits, integer constants are read as 64-bit two's complement and cut
to 32 bits in a w context, div and rem truncate toward zero. A step limit
stops a program that does not end. The result printed is the value that
$main returns (the process exit status is its low 8 bits).

A source whose comments hold "(* gm2: no, REASON *)" is left out of the
comparison with GNU Modula-2 (it relies on tolvar's own meaning); one that
holds "(* gm2: -fpim3 *)" (any of gm2's dialect options) is built with that
option instead of -fpim, PIM4 in gm2.

Rows of a table may also be marked, beside an exit or error comment:
  (* gm2: -fpimN *)      an exit row that GNU Modula-2 builds with that
                         option, and whose program must exit alike
  (* refused: MESSAGE *) both compilers report errors, and brenic's listing
                         marks MESSAGE (once per such comment: brenic checks
                         the whole language, where tolvar may list error 230
                         first)
  (* stops: TEXT *)      the module compiles, the interpreter stops with TEXT
                         ("division by zero") and QBE's program is killed by
                         a signal
"""

import collections
import math
import os
import re
import struct
import shutil
import subprocess
import sys
import tempfile

STEP_LIMIT = 2_000_000

NAME = r"[A-Za-z_][A-Za-z0-9_]*"
INT_RE = re.compile(r"-?[0-9]+$")
REAL_RE = re.compile(r"d_-?[0-9]+\.?[0-9]*([eE][+-]?[0-9]+)?$")
TEMP_RE = re.compile(r"%" + NAME + "$")
LABEL_RE = re.compile(r"@" + NAME + "$")
GLOBAL_RE = re.compile(r"\$(" + NAME + ")$")
DATA_RE = re.compile(r"data \$(" + NAME + r") = \{ ([wd]) (\S+) \}$")
HEAD = "export function w $main() {"

ARITH = {"add", "sub", "mul", "div", "rem", "and", "or", "xor"}
INT_ONLY = {"rem", "and", "or", "xor"}
CMP_W = {"ceqw", "cnew", "csltw", "cslew", "csgtw", "csgew"}
CMP_D = {"ceqd", "cned", "cltd", "cled", "cgtd", "cged"}


# ---- parsing and the structural check ------------------------------------------


class Program:
    """An IL file split into data objects and the blocks of $main."""

    def __init__(self):
        self.data = {}      # name -> (type, text of the value)
        self.blocks = []    # (label, [instruction tuples])
        self.errors = []


def split_args(text):
    return [a.strip() for a in text.split(",")]


def parse_instr(body):
    """One instruction line without its indentation, as a tuple:
    ("def", dst, type, op, args) | ("store", type, value, global)
    | ("jmp", label) | ("jnz", value, l1, l2) | ("ret", value or None).
    Returns None when the line is not of the subset."""
    m = re.match(r"(%" + NAME + r") =([wd]) (\w+) (.*)$", body)
    if m:
        return ("def", m.group(1), m.group(2), m.group(3), split_args(m.group(4)))
    m = re.match(r"store([wd]) (\S+), (\$" + NAME + ")$", body)
    if m:
        return ("store", m.group(1), m.group(2), m.group(3)[1:])
    m = re.match(r"jmp (@" + NAME + ")$", body)
    if m:
        return ("jmp", m.group(1))
    m = re.match(r"jnz (\S+), (@" + NAME + r"), (@" + NAME + ")$", body)
    if m:
        return ("jnz", m.group(1), m.group(2), m.group(3))
    m = re.match(r"ret(?: (\S+))?$", body)
    if m:
        return ("ret", m.group(1))
    return None


def parse(text):
    """Reads an IL file into a Program and checks its structure line by line;
    the errors found are in program.errors as "line N: message"."""
    prog = Program()
    err = prog.errors
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    else:
        err.append("file does not end with a line feed")
    state = "outside"          # outside -> inside -> after
    temps = {}                 # temporary -> (type, line, block of its definition)
    labels = {}                # label -> line
    targets = []               # (label, line)
    expect_label = False       # the previous line was a jump
    first_label = None
    uses = []                  # (temporary, expected type, line, block)

    def value(v, ty, n):
        """An operand in a context of type ty ("w" or "d")."""
        if TEMP_RE.match(v):
            uses.append((v, ty, n, len(prog.blocks) - 1))
        elif ty == "w" and not INT_RE.match(v):
            err.append("line %d: %r is no word operand" % (n, v))
        elif ty == "d" and not (REAL_RE.match(v) or INT_RE.match(v)):  # constants are bits
            err.append("line %d: %r is no double operand" % (n, v))

    def define(t, ty, n):
        if t in temps:
            err.append("line %d: %s assigned again (first at line %d)" % (n, t, temps[t][1]))
        else:
            temps[t] = (ty, n, len(prog.blocks) - 1)

    def global_of(g, ty, n, what):
        m = GLOBAL_RE.match(g)
        if not m:
            err.append("line %d: %s of %r, which is no global" % (n, what, g))
            return
        name = m.group(1)
        if name not in prog.data:
            err.append("line %d: %s of $%s, which has no data definition" % (n, what, name))
        elif prog.data[name][0] != ty:
            err.append("line %d: %s%s of $%s, defined as %s" % (n, what, ty, name, prog.data[name][0]))

    for n, line in enumerate(lines, 1):
        if line != line.rstrip():
            err.append("line %d: trailing blanks" % n)
        if state == "outside":
            if line == "" or line.startswith("#"):
                continue
            if line == HEAD:
                state = "inside"
                continue
            m = DATA_RE.match(line)
            if not m:
                if line.startswith("  "):
                    err.append("line %d: instruction outside the function: %s" % (n, line.strip()))
                else:
                    err.append("line %d: not a data definition: %s" % (n, line))
                continue
            name, ty, val = m.groups()
            if name in prog.data:
                err.append("line %d: $%s defined twice" % (n, name))
            if name == "main":
                err.append("line %d: data $main clashes with the function $main" % n)
            if not (INT_RE.match(val) or (ty == "d" and REAL_RE.match(val))):
                err.append("line %d: bad data item %r" % (n, val))
            prog.data[name] = (ty, val)
            continue
        if state == "after":
            if line != "":
                err.append("line %d: text after the function: %s" % (n, line))
            continue
        # inside $main
        if line == "}":
            if not expect_label:
                err.append("line %d: the last block does not end in a jump" % n)
            state = "after"
            continue
        if LABEL_RE.match(line):
            if line in labels:
                err.append("line %d: label %s written twice (first at line %d)" % (n, line, labels[line]))
            labels[line] = n
            if first_label is None:
                first_label = line
            prog.blocks.append((line, []))
            expect_label = False
            continue
        if first_label is None:
            err.append("line %d: the function does not begin with a label" % n)
            prog.blocks.append(("@?", []))
            first_label = "@?"
        if not line.startswith("  ") or line.startswith("   "):
            err.append("line %d: instruction not indented by two blanks: %s" % (n, line))
        if expect_label:
            err.append("line %d: instruction after a jump without a label" % n)
        ins = parse_instr(line.strip())
        if ins is None:
            err.append("line %d: not an instruction of the subset: %s" % (n, line.strip()))
            continue
        kind = ins[0]
        if kind == "def":
            _, dst, ty, op, args = ins
            if op in ARITH:
                if len(args) != 2:
                    err.append("line %d: %s takes two operands" % (n, op))
                elif op in INT_ONLY and ty != "w":
                    err.append("line %d: %s has no double form" % (n, op))
                else:
                    for a in args:
                        value(a, ty, n)
            elif op in CMP_W or op in CMP_D:
                if ty != "w" or len(args) != 2:
                    err.append("line %d: bad comparison" % n)
                else:
                    for a in args:
                        value(a, "w" if op in CMP_W else "d", n)
            elif op in ("loadw", "loadd"):
                if len(args) != 1 or ty != op[-1]:
                    err.append("line %d: bad load" % n)
                else:
                    global_of(args[0], ty, n, "load")
            elif op == "copy":
                if len(args) != 1:
                    err.append("line %d: bad copy" % n)
                else:
                    value(args[0], ty, n)
            elif op == "swtof":
                if len(args) != 1 or ty != "d":
                    err.append("line %d: bad swtof" % n)
                else:
                    value(args[0], "w", n)
            else:
                err.append("line %d: operation %s is not in the subset" % (n, op))
            define(dst, ty, n)
        elif kind == "store":
            _, ty, val, name = ins
            value(val, ty, n)
            global_of("$" + name, ty, n, "store")
        elif kind == "jmp":
            targets.append((ins[1], n))
            expect_label = True
        elif kind == "jnz":
            value(ins[1], "w", n)
            targets.append((ins[2], n))
            targets.append((ins[3], n))
            expect_label = True
        elif kind == "ret":
            if ins[1] is None:
                err.append("line %d: $main returns a word" % n)
            else:
                value(ins[1], "w", n)
            expect_label = True
        prog.blocks[-1][1].append(ins)

    if state == "outside":
        err.append("no function $main")
    elif state == "inside":
        err.append("the function is not closed by }")
    for l, n in targets:
        if l not in labels:
            err.append("line %d: jump to %s, which is not written" % (n, l))
        elif l == first_label:
            err.append("line %d: jump to the first block %s" % (n, l))
    dom = dominators(prog) if not err else None
    for t, ty, n, b in uses:
        if t not in temps:
            err.append("line %d: %s is never assigned" % (n, t))
        elif temps[t][1] >= n:
            err.append("line %d: %s used before its assignment at line %d" % (n, t, temps[t][1]))
        elif temps[t][0] != ty:
            err.append("line %d: %s of type %s used as %s" % (n, t, temps[t][0], ty))
        elif dom is not None and dom[b] is not None and temps[t][2] not in dom[b]:
            err.append("line %d: %s is not assigned on every path to its use" % (n, t))
    return prog


def successors(prog):
    index = {label: i for i, (label, _) in enumerate(prog.blocks)}
    succ = []
    for i, (_, ins) in enumerate(prog.blocks):
        last = ins[-1] if ins else None
        if last and last[0] == "jmp":
            succ.append([index[last[1]]])
        elif last and last[0] == "jnz":
            succ.append([index[last[2]], index[last[3]]])
        elif last and last[0] == "ret":
            succ.append([])
        else:
            succ.append([i + 1] if i + 1 < len(prog.blocks) else [])
    return succ


def dominators(prog):
    """For each block the set of blocks that dominate it; None for a block
    that cannot be reached from the first."""
    succ = successors(prog)
    count = len(prog.blocks)
    pred = [[] for _ in range(count)]
    for i, ss in enumerate(succ):
        for j in ss:
            pred[j].append(i)
    reach, todo = {0}, [0]
    while todo:
        for j in succ[todo.pop()]:
            if j not in reach:
                reach.add(j)
                todo.append(j)
    dom = [set(reach) if i in reach else None for i in range(count)]
    dom[0] = {0}
    changed = True
    while changed:
        changed = False
        for i in sorted(reach - {0}):
            new = set.intersection(*[dom[p] for p in pred[i] if p in reach]) | {i}
            if new != dom[i]:
                dom[i], changed = new, True
    return dom


def check_file(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        prog = parse(f.read())
    for e in prog.errors:
        print("%s: %s" % (path, e))
    return not prog.errors


# ---- the interpreter -------------------------------------------------------------


def wrap32(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v & 0x80000000 else v


def int_const(text):
    """An integer constant as QBE reads it: 64-bit two's complement."""
    neg = text.startswith("-")
    v = int(text[1:] if neg else text) & 0xFFFFFFFFFFFFFFFF
    return (-v) & 0xFFFFFFFFFFFFFFFF if neg else v


def real_const(text):
    if text.startswith("d_"):
        return float(text[2:])
    # A whole-number constant in a double context gives its bits (0 is 0.0).
    return struct.unpack("<d", struct.pack("<Q", int_const(text) & 0xFFFFFFFFFFFFFFFF))[0]


class Trap(Exception):
    """A run that QBE's program would not complete (a trap or the step limit)."""


def tdiv(a, b):
    if b == 0:
        raise Trap("division by zero")
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def fdiv(a, b):
    if b != 0:
        return a / b
    if a == 0 or math.isnan(a):
        return math.nan
    return math.copysign(math.inf, a) * math.copysign(1.0, b)


def run(prog, limit=STEP_LIMIT):
    """Runs $main; returns the returned word as a signed 32-bit number."""
    mem = {}
    for name, (ty, val) in prog.data.items():
        mem[name] = wrap32(int_const(val)) if ty == "w" else real_const(val)
    temps = {}
    index = {label: i for i, (label, _) in enumerate(prog.blocks)}

    def val(v, ty):
        if v.startswith("%"):
            if v not in temps:
                raise Trap("%s read before it was assigned" % v)
            return temps[v]
        return wrap32(int_const(v)) if ty == "w" else real_const(v)

    def arith(op, ty, a, b):
        if ty == "w":
            r = {"add": lambda: a + b, "sub": lambda: a - b, "mul": lambda: a * b,
                 "div": lambda: tdiv(a, b), "rem": lambda: a - b * tdiv(a, b),
                 "and": lambda: a & b, "or": lambda: a | b, "xor": lambda: a ^ b}[op]()
            if op in ("div", "rem") and a == -(1 << 31) and b == -1:
                raise Trap("division overflow")
            return wrap32(r)
        return {"add": lambda: a + b, "sub": lambda: a - b, "mul": lambda: a * b,
                "div": lambda: fdiv(a, b)}[op]()

    def compare(op, a, b):
        rel = op[1:-1].lstrip("s")
        return int({"eq": a == b, "ne": a != b, "lt": a < b, "le": a <= b,
                    "gt": a > b, "ge": a >= b}[rel])

    b, steps = 0, 0
    while b < len(prog.blocks):
        jumped = False
        for ins in prog.blocks[b][1]:
            steps += 1
            if steps > limit:
                raise Trap("step limit of %d reached" % limit)
            kind = ins[0]
            if kind == "def":
                _, dst, ty, op, args = ins
                if op in ARITH:
                    temps[dst] = arith(op, ty, val(args[0], ty), val(args[1], ty))
                elif op in CMP_W:
                    temps[dst] = compare(op, val(args[0], "w"), val(args[1], "w"))
                elif op in CMP_D:
                    temps[dst] = compare(op, val(args[0], "d"), val(args[1], "d"))
                elif op in ("loadw", "loadd"):
                    temps[dst] = mem[args[0][1:]]
                elif op == "copy":
                    temps[dst] = val(args[0], ty)
                elif op == "swtof":
                    temps[dst] = float(val(args[0], "w"))
            elif kind == "store":
                _, ty, v, name = ins
                mem[name] = val(v, ty)
            elif kind == "jmp":
                b, jumped = index[ins[1]], True
                break
            elif kind == "jnz":
                b, jumped = index[ins[2] if val(ins[1], "w") != 0 else ins[3]], True
                break
            elif kind == "ret":
                return val(ins[1], "w")
        if not jumped:
            b += 1
    raise Trap("the function ends without ret")


# ---- sources with expected results ------------------------------------------------


# ---- QBE, the real judge -------------------------------------------------------------

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SKIP = 77


def find_qbe():
    """Returns (path or None, error): $QBE, then qbe on PATH, then
    ../shared/tools/qbe from the project's root."""
    named = os.environ.get("QBE")
    if named:
        path = os.path.abspath(named)
        if os.path.isfile(path) and os.access(path, os.X_OK):
            return path, None
        return None, "QBE=%s is not an executable file" % named
    on_path = shutil.which("qbe")
    if on_path:
        return os.path.abspath(on_path), None
    shared = os.path.normpath(os.path.join(ROOT, "..", "shared", "tools", "qbe"))
    if os.path.isfile(shared) and os.access(shared, os.X_OK):
        return shared, None
    return None, None


def qbe_compile(qbe, ssa, work):
    """Runs QBE on the file ssa; returns (assembly path or None, diagnostics)."""
    asm = os.path.join(work, os.path.basename(ssa) + ".s")
    res = subprocess.run([qbe, "-o", asm, ssa], capture_output=True, text=True, timeout=60)
    return (asm if res.returncode == 0 else None), res.stdout + res.stderr


def qbe_status(qbe, il, work):
    """Builds the IL text il with QBE and cc and runs the program; returns
    (exit status or None, message)."""
    work = os.path.join(work, "qbe")
    os.makedirs(work, exist_ok=True)
    ssa = os.path.join(work, "prog.ssa")
    with open(ssa, "w", encoding="utf-8") as f:
        f.write(il)
    asm, diag = qbe_compile(qbe, ssa, work)
    if asm is None:
        return None, "QBE refused the IL:\n" + diag
    exe = os.path.join(work, "prog")
    res = subprocess.run(["cc", asm, "-o", exe], capture_output=True, text=True, timeout=120)
    if res.returncode != 0:
        return None, "cc refused QBE's output:\n" + res.stdout + res.stderr
    try:
        return subprocess.run([exe], cwd=work, capture_output=True, timeout=60).returncode, None
    except subprocess.TimeoutExpired:
        return None, "the program built by QBE did not end"


def qbe_or_fail():
    """The QBE tool, or None with a note; (None, True) when $QBE is wrong."""
    qbe, err = find_qbe()
    if err:
        print("FAIL: " + err)
        return None, True
    if qbe is None:
        print("skipped: the QBE run of these programs (no QBE: $QBE, qbe on PATH, ../shared/tools/qbe)")
    return qbe, False


EXIT_RE = re.compile(r"\(\*\s*exit:\s*(-?[0-9]+)\s*\*\)")
ERROR_RE = re.compile(r"\(\*\s*error:\s*(.*?)\s*\*\)")
NO_GM2_RE = re.compile(r"\(\*\s*gm2:\s*no\b")
GM2_DIALECT_RE = re.compile(r"\(\*\s*gm2:\s*(-f(?:pim[234]?|iso))\s*\*\)")
REFUSED_RE = re.compile(r"\(\*\s*refused:\s*(.*?)\s*\*\)")
STOPS_RE = re.compile(r"\(\*\s*stops:\s*(.*?)\s*\*\)")


def compile_tolvar(tolvar, src, work):
    """Runs tolvar on a copy of src in work; returns (stdout, IL text or None)."""
    os.makedirs(os.path.join(work, "gen_qbe"), exist_ok=True)
    name = os.path.basename(src)
    shutil.copyfile(src, os.path.join(work, name))
    res = subprocess.run([tolvar, name], cwd=work, capture_output=True, text=True, timeout=60)
    files = os.listdir(os.path.join(work, "gen_qbe"))
    il = None
    if len(files) == 1:
        with open(os.path.join(work, "gen_qbe", files[0]), encoding="utf-8") as f:
            il = f.read()
    return res.stdout, il


def interpret_source(tolvar, src, work, qbe=None):
    """Compiles, checks and runs one source, and where qbe is given builds
    and runs it with QBE too; returns (result, message)."""
    out, il = compile_tolvar(tolvar, src, work)
    if not out.endswith("Parsed correctly"):
        return None, "not parsed correctly"
    if il is None:
        return None, "no IL file"
    prog = parse(il)
    if prog.errors:
        return None, "invalid IL: " + "; ".join(prog.errors[:5])
    try:
        got = run(prog)
    except Trap as t:
        return None, "run stopped: %s" % t
    if qbe:
        status, msg = qbe_status(qbe, il, work)
        if msg:
            return None, msg
        if status != got & 0xFF:
            return None, "QBE's program exits with %d, the interpreted IL with %d" % (status, got & 0xFF)
    return got, None


def sources_with_exit(paths):
    for p in paths:
        with open(p, encoding="utf-8", errors="replace") as f:
            text = f.read()
        m = EXIT_RE.search(text)
        if m:
            yield p, text, int(m.group(1))


SET_TYPE_RE = re.compile(r"\b(\w+)\s*=\s*SET\s+OF\b")
VAR_DECL_RE = re.compile(r"((?:\w+\s*,\s*)*\w+)\s*:\s*(\w+)\s*;")
SET_TARGET_RE = re.compile(r"\b(\w+)(\s*(?::=|=|#|<>)\s*)\{")


def gm2_typed_sets(text):
    """The source with the type name before each set literal that is assigned
    to, or compared with, a variable of a named set type: gm2 reads a literal
    without one as a BITSET. Other set literals are left as they are."""
    plain = re.sub(r"\(\*.*?\*\)", "", text, flags=re.S)
    set_types = set(SET_TYPE_RE.findall(plain))
    typed = {}
    for names, ty in VAR_DECL_RE.findall(plain):
        if ty in set_types:
            for n in re.split(r"\s*,\s*", names.strip()):
                typed[n] = ty
    return SET_TARGET_RE.sub(
        lambda m: m.group(1) + m.group(2) + typed[m.group(1)] + "{" if m.group(1) in typed
        else m.group(0), text)


def gm2_source(text):
    """The source with the module body ending in exit(ExitCode) from libc,
    and its set literals typed for gm2 (gm2_typed_sets)."""
    text = gm2_typed_sets(text)
    m = re.match(r"(\s*(?:\(\*.*?\*\)\s*)*MODULE\s+(\w+)\s*;)", text, re.S)
    if not m:
        return None
    name = m.group(2)
    head, rest = text[: m.end()], text[m.end():]
    end = list(re.finditer(r"\bEND\s+" + name + r"\s*\.", rest))
    if not end:
        return None
    body, tail = rest[: end[-1].start()], rest[end[-1].start():]
    plain = re.sub(r"\(\*.*?\*\)", "", body, flags=re.S)
    call = "exit(VAL(INTEGER, ExitCode))"
    body = body.rstrip() + ("\n  ;" + call + "\n" if re.search(r"\bBEGIN\b", plain)
                            else "\nBEGIN\n  " + call + "\n")
    return head + "\nFROM libc IMPORT exit;" + body + tail


def module_name(text):
    m = re.match(r"\s*(?:\(\*.*?\*\)\s*)*MODULE\s+(\w+)", text, re.S)
    return m.group(1) if m else "Main"


def gm2_dialect(text):
    """gm2's dialect option for a source: its "(* gm2: -fpimN *)" comment,
    else -fpim (PIM4)."""
    m = GM2_DIALECT_RE.search(text)
    return m.group(1) if m else "-fpim"


def gm2_build(src_text, name, work, dialect="-fpim"):
    """Builds the program with gm2, in the given dialect, from a file named
    after its module; returns (path or None, diagnostics)."""
    m2 = None
    for d in sorted(os.listdir("/usr/lib/gcc/x86_64-linux-gnu")) if os.path.isdir(
            "/usr/lib/gcc/x86_64-linux-gnu") else []:
        if os.path.isdir(os.path.join("/usr/lib/gcc/x86_64-linux-gnu", d, "m2")):
            m2 = os.path.join("/usr/lib/gcc/x86_64-linux-gnu", d, "m2")
    work = os.path.join(work, "gm2")
    os.makedirs(work, exist_ok=True)
    path = os.path.join(work, name + ".mod")
    with open(path, "w", encoding="utf-8") as f:
        f.write(src_text)
    exe = os.path.join(work, name + ".prog")
    cmd = ["gm2", dialect, "-flibs=pim,iso"]
    if m2:
        cmd += ["-I" + m2 + "/m2pim", "-L" + m2 + "/m2pim", "-L" + m2 + "/m2iso"]
    cmd += [path, "-o", exe, "-lpthread"]
    res = subprocess.run(cmd, cwd=work, capture_output=True, text=True, timeout=300)
    return (exe if res.returncode == 0 else None), res.stdout + res.stderr


def cmd_exits(tolvar, paths, with_gm2):
    """with_gm2: False, True (every source but those marked "gm2: no") or
    "marked" (only the sources that name a gm2 dialect are compared)."""
    qbe, bad = qbe_or_fail()
    if bad:
        return 1
    failures, count = 0, 0
    for src, text, expected in sources_with_exit(paths):
        if with_gm2 is True and NO_GM2_RE.search(text):
            continue
        count += 1
        base = os.path.basename(src)
        with tempfile.TemporaryDirectory() as work:
            got, msg = interpret_source(tolvar, src, work, qbe)
            if msg:
                print("FAIL %s: %s" % (base, msg))
                failures += 1
                continue
            if got != expected:
                print("FAIL %s: $main returns %d, the source expects %d" % (base, got, expected))
                failures += 1
                continue
            judges = " (QBE agrees)" if qbe else ""
            if not with_gm2 or (with_gm2 == "marked" and not GM2_DIALECT_RE.search(text)):
                print("ok %s: %d%s" % (base, got, judges))
                continue
            if shutil.which("gm2") is None:
                print("FAIL %s: gm2 is not installed (apt-get install gm2)" % base)
                failures += 1
                continue
            dialect = gm2_dialect(text)
            gsrc = gm2_source(text)
            if gsrc is None:
                print("FAIL %s: cannot add the call of exit" % base)
                failures += 1
                continue
            exe, diag = gm2_build(gsrc, module_name(text), work, dialect)
            if exe is None:
                print("FAIL %s: gm2 refused the program:\n%s" % (base, diag))
                failures += 1
                continue
            status = subprocess.run([exe], cwd=work, capture_output=True, timeout=60).returncode
            if status != got & 0xFF:
                print("FAIL %s: gm2 %s's program exits with %d, the IL with %d"
                      % (base, dialect, status, got & 0xFF))
                failures += 1
            else:
                print("ok %s: %d (gm2 %s agrees)%s" % (base, got, dialect, judges))
    if count == 0:
        print("FAIL: no source with an exit comment")
        return 1
    print("%d programs run%s, %d failures" % (count, " with QBE" if qbe else "", failures))
    return 1 if failures else 0


def listing(program, src, work):
    """Runs program (tolvar or brenic) on a copy of src in work; returns its
    standard output and the listing."""
    out, _ = compile_tolvar(program, src, work)
    lst = os.path.join(work, os.path.basename(src)[:-4] + ".LST")
    text = open(lst, encoding="utf-8", errors="replace").read() if os.path.isfile(lst) else ""
    return out, text


def refused_row(tolvar, brenic, src, messages):
    """Both compilers report errors; brenic's listing marks each message as
    often as the row names it. Returns a failure message or None."""
    if brenic is None:
        return "a refused row needs brenic (il_check.py dialect)"
    with tempfile.TemporaryDirectory() as work:
        out, _ = listing(tolvar, src, work)
    if not out.endswith("Incorrect source"):
        return "tolvar accepts it"
    with tempfile.TemporaryDirectory() as work:
        out, lst = listing(brenic, src, work)
    if not out.endswith("Incorrect source"):
        return "brenic accepts it"
    for message, times in collections.Counter(messages).items():
        found = lst.count("^ " + message + "\n")
        if found < times:
            return "brenic lists '%s' %d times, not %d:\n%s" % (message, found, times, lst)
    return None


def stops_row(tolvar, src, text, qbe):
    """The module compiles to valid IL, whose run stops with text; QBE's
    program is killed by a signal. Returns a failure message or None."""
    with tempfile.TemporaryDirectory() as work:
        out, il = compile_tolvar(tolvar, src, work)
        if not out.endswith("Parsed correctly") or il is None:
            return "not parsed correctly"
        prog = parse(il)
        if prog.errors:
            return "invalid IL: " + "; ".join(prog.errors[:5])
        try:
            got = run(prog)
            return "the run ends with %d instead of stopping with %s" % (got, text)
        except Trap as t:
            if text not in str(t):
                return "the run stops with %s, not %s" % (t, text)
        if qbe:
            status, msg = qbe_status(qbe, il, work)
            if msg:
                return msg
            if status >= 0:
                return "QBE's program exits with %d instead of being killed" % status
    return None


def cmd_table(tolvar, files, brenic=None):
    """One module per line; "(* exit: N *)" rows go to cmd_exits (and to gm2
    where they name its dialect), "(* error: MESSAGE *)" rows must be refused
    by tolvar with MESSAGE in the listing, "(* refused: MESSAGE *)" and
    "(* stops: TEXT *)" rows as refused_row and stops_row say."""
    failures = 0
    qbe, err = find_qbe()
    if err:
        print("FAIL: " + err)
        return 1
    with tempfile.TemporaryDirectory() as rows:
        runs = []
        for path in files:
            with open(path, encoding="utf-8") as f:
                lines = f.read().split("\n")
            for n, line in enumerate(lines, 1):
                if not line.strip() or line.startswith("#"):
                    continue
                where = "%s:%d" % (os.path.basename(path), n)
                src = os.path.join(rows, "%s_%d.mod" % (os.path.basename(path).split(".")[0], n))
                with open(src, "w", encoding="utf-8") as f:
                    f.write(line + "\n")
                err = ERROR_RE.search(line)
                refused = REFUSED_RE.findall(line)
                stops = STOPS_RE.search(line)
                if EXIT_RE.search(line):
                    runs.append(src)
                elif refused:
                    msg = refused_row(tolvar, brenic, src, refused)
                    if msg:
                        print("FAIL %s: %s\n%s" % (where, msg, line))
                        failures += 1
                    else:
                        print("ok %s: refused, %s" % (where, "; ".join(refused)))
                elif stops:
                    msg = stops_row(tolvar, src, stops.group(1), qbe)
                    if msg:
                        print("FAIL %s: %s\n%s" % (where, msg, line))
                        failures += 1
                    else:
                        print("ok %s: stops, %s%s" % (where, stops.group(1),
                                                       " (QBE's program too)" if qbe else ""))
                elif not err:
                    print("FAIL %s: neither an exit nor an error comment" % where)
                    failures += 1
                else:
                    with tempfile.TemporaryDirectory() as work:
                        out, lst = listing(tolvar, src, work)
                    if out.endswith("Parsed correctly") or ("^ " + err.group(1)) not in lst:
                        print("FAIL %s: error %s expected:\n%s\n%s" % (where, err.group(1), line, lst))
                        failures += 1
                    else:
                        print("ok %s: error %s" % (where, err.group(1)))
        if runs and cmd_exits(tolvar, runs, "marked"):
            failures += 1
    return 1 if failures else 0


README_SECTION = "### Differences from other Modula-2 compilers"


def readme_examples(readme):
    """The indented code blocks of the README's section on the differences,
    each as a list of lines with blanks squeezed."""
    with open(readme, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if README_SECTION not in lines:
        return None
    blocks, block = [], []
    for line in lines[lines.index(README_SECTION) + 1:]:
        if line.startswith("#") and not line.startswith("####"):
            break
        if line.startswith("    ") and line.strip():
            block.append(" ".join(line.split()))
        elif line.strip() or block:
            if block:
                blocks.append(block)
            block = []
    if block:
        blocks.append(block)
    return blocks


def cmd_readme(readme, table):
    """Every example of the README's differences stands in one row of the
    table: its lines, in order, blanks squeezed."""
    blocks = readme_examples(readme)
    if not blocks:
        print("FAIL: no code block under '%s' in %s" % (README_SECTION, readme))
        return 1
    with open(table, encoding="utf-8") as f:
        rows = [" ".join(r.split()) for r in f.read().split("\n")
                if r.strip() and not r.startswith("#")]
    failures = 0
    for block in blocks:
        def holds(row):
            at = 0
            for line in block:
                at = row.find(line, at)
                if at < 0:
                    return False
                at += len(line)
            return True
        if any(holds(r) for r in rows):
            print("ok README example: %s" % " / ".join(block))
        else:
            print("FAIL README example in no row of %s:\n    %s"
                  % (os.path.basename(table), "\n    ".join(block)))
            failures += 1
    print("%d README examples, %d in no row" % (len(blocks), failures))
    return 1 if failures else 0


def error_free_golden(folder):
    """The stems of the golden cases whose IL file comes from an error-free run."""
    for entry in sorted(os.listdir(folder)):
        if not entry.endswith(".ssa"):
            continue
        stem = os.path.join(folder, entry[:-4])
        try:
            with open(stem + ".out", encoding="utf-8", errors="replace") as f:
                if not f.read().endswith("Parsed correctly"):
                    continue
        except OSError:
            continue
        yield stem


def cmd_golden(folder):
    checked, bad = 0, 0
    for stem in error_free_golden(folder):
        checked += 1
        if not check_file(stem + ".ssa"):
            bad += 1
    print("%d error-free golden IL files checked, %d invalid" % (checked, bad))
    return 1 if bad or checked == 0 else 0


def cmd_qbe(folder):
    """Every error-free golden IL file through QBE; programs with a .status run."""
    qbe, err = find_qbe()
    if err:
        print("FAIL: " + err)
        return 1
    if qbe is None:
        print("skipped: qbe.golden, no QBE ($QBE, qbe on PATH, ../shared/tools/qbe)")
        return SKIP
    update = os.environ.get("UPDATE") == "1"
    files, ran, bad = 0, 0, 0
    for stem in error_free_golden(folder):
        files += 1
        with open(stem + ".ssa", encoding="utf-8") as f:
            il = f.read()
        with tempfile.TemporaryDirectory() as work:
            asm, diag = qbe_compile(qbe, stem + ".ssa", work)
            if asm is None:
                print("FAIL %s: QBE refused the IL:\n%s" % (entry, diag))
                bad += 1
                continue
            returns_exit = "  ret %ec\n" in il
            has_status = os.path.exists(stem + ".status")
            if not returns_exit and not has_status:
                continue
            if not returns_exit:
                print("FAIL %s: a .status but $main does not return ExitCode" % entry)
                bad += 1
                continue
            status, msg = qbe_status(qbe, il, work)
            if msg:
                print("FAIL %s: %s" % (entry, msg))
                bad += 1
                continue
            ran += 1
            try:
                interpreted = run(parse(il)) & 0xFF
            except Trap as t:
                interpreted = "a stop (%s)" % t
            if interpreted != status:
                print("FAIL %s: the program exits with %d, the interpreted IL with %s" % (entry, status, interpreted))
                bad += 1
                continue
            if update:
                with open(stem + ".status", "w", encoding="utf-8") as f:
                    f.write("%d\n" % status)
                continue
            if not has_status:
                print("FAIL %s: $main returns ExitCode but there is no %s.status (UPDATE=1 writes it)"
                      % (entry, entry[:-4]))
                bad += 1
                continue
            with open(stem + ".status", encoding="utf-8") as f:
                expected = f.read().strip()
            if expected != str(status):
                print("FAIL %s: the program exits with %d, %s.status says %s" % (entry, status, entry[:-4], expected))
                bad += 1
    print("%d error-free golden IL files through QBE, %d programs run, %d failures" % (files, ran, bad))
    return 1 if bad or files == 0 else 0


# ---- the checks on known-bad IL --------------------------------------------------------

GOOD = """# header

data $x = { w 0 }
data $r = { d 0 }

export function w $main() {
@start
  %t0 =w loadw $x
  %t1 =w add %t0, 1
  storew %t1, $x
  jnz %t1, @L0, @L1
@L0
  %t2 =d loadd $r
  stored %t2, $r
  jmp @L1
@L1
  ret %t1
}
"""

# Each case: what to replace in GOOD (old, new) and a word of the expected error.
BAD = [
    ("data $r = { d 0 }\n", "data $r = { d 0 }\n  %t9 =w loadw $x\n", "outside the function"),
    ("  %t1 =w add %t0, 1\n", "  %t1 =w add %t0, 1\n  %t1 =w add %t0, 2\n", "assigned again"),
    ("  %t0 =w loadw $x\n  %t1 =w add %t0, 1\n", "  %t1 =w add %t0, 1\n  %t0 =w loadw $x\n", "before its assignment"),
    ("add %t0, 1", "add %t7, 1", "never assigned"),
    ("jmp @L1", "jmp @L2", "not written"),
    ("@L1\n  ret", "@L0\n  ret", "written twice"),
    ("  jmp @L1\n@L1\n", "  jmp @L1\n  ret 0\n@L1\n", "after a jump"),
    ("  ret %t1\n", "", "does not end in a jump"),
    ("jmp @L1", "jmp @start", "first block"),
    ("data $x = { w 0 }", "data $x = { w zero }", "bad data item"),
    ("data $x = { w 0 }", "data $main = { w 0 }\ndata $x = { w 0 }", "clashes"),
    ("stored %t2, $r", "storew %t2, $r", "used as w"),
    ("%t2 =d loadd $r", "%t2 =d loadd $x", "defined as w"),
    ("add %t0, 1", "add %t0, d_1.0", "no word operand"),
    ("ret %t1", "ret", "returns a word"),
    ("  %t1 =w add", "  %t1 =w neg", "not in the subset"),
    ("  jnz %t1, @L0, @L1\n@L0\n  %t2 =d loadd $r\n  stored %t2, $r\n  jmp @L1\n@L1\n",
     "  jnz %t1, @L0, @L1\n@L0\n  %t2 =d loadd $r\n  jmp @L1\n@L1\n  stored %t2, $r\n",
     "every path"),
]

# Each case: a body for $main over data $x (w 0) and the result expected.
RUNS = [
    ("  %t0 =w sub -2147483648, 1\n  ret %t0", 2147483647),
    ("  %t0 =w mul 65536, 65536\n  ret %t0", 0),
    ("  %t0 =w div -7, 2\n  ret %t0", -3),
    ("  %t0 =w rem -7, 2\n  ret %t0", -1),
    ("  %t0 =w add 4294967295, 0\n  ret %t0", -1),
    ("  %t0 =d div d_7.0, d_2.0\n  %t1 =w cgtd %t0, d_3.4\n  ret %t1", 1),
    ("  %t0 =d swtof -3\n  %t1 =w cltd %t0, d_-2.5\n  ret %t1", 1),
    ("  storew 5, $x\n@L0\n  %t0 =w loadw $x\n  %t1 =w sub %t0, 1\n  storew %t1, $x\n"
     "  jnz %t1, @L0, @L1\n@L1\n  %t2 =w loadw $x\n  ret %t2", 0),
]


def cmd_selftest():
    failures = 0
    good = parse(GOOD)
    if good.errors:
        print("FAIL: the good program is refused: %s" % good.errors)
        failures += 1
    for old, new, word in BAD:
        if old not in GOOD:
            print("FAIL: case %r does not apply" % word)
            failures += 1
            continue
        errs = parse(GOOD.replace(old, new, 1)).errors
        if not any(word in e for e in errs):
            print("FAIL: expected an error with %r, got %s" % (word, errs))
            failures += 1
    for body, expected in RUNS:
        prog = parse("data $x = { w 0 }\n\n" + HEAD + "\n@start\n" + body + "\n}\n")
        got = None
        try:
            got = run(prog) if not prog.errors else prog.errors
        except Trap as t:
            got = str(t)
        if got != expected:
            print("FAIL: %r gives %r, expected %r" % (body, got, expected))
            failures += 1
    loop = parse("data $x = { w 0 }\n\n" + HEAD + "\n@start\n@L0\n  jmp @L0\n@L1\n  ret 0\n}\n")
    try:
        run(loop, limit=1000)
        print("FAIL: an endless loop was not stopped")
        failures += 1
    except Trap:
        pass
    print("selftest: %d failures" % failures)
    return 1 if failures else 0


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    cmd, args = argv[1], argv[2:]
    if cmd == "check" and args:
        return 0 if all([check_file(p) for p in args]) else 1
    if cmd == "golden" and len(args) == 1:
        return cmd_golden(args[0])
    if cmd == "run" and len(args) == 1:
        with open(args[0], encoding="utf-8") as f:
            prog = parse(f.read())
        if prog.errors:
            for e in prog.errors:
                print("%s: %s" % (args[0], e))
            return 1
        try:
            print(run(prog))
        except Trap as t:
            print("%s: %s" % (args[0], t))
            return 1
        return 0
    if cmd in ("exits", "gm2") and len(args) >= 2:
        if cmd == "gm2" and shutil.which("gm2") is None:
            print("FAIL: gm2 is not installed (apt-get install gm2)")
            return 1
        return cmd_exits(os.path.abspath(args[0]), args[1:], cmd == "gm2")
    if cmd == "table" and len(args) >= 2:
        return cmd_table(os.path.abspath(args[0]), args[1:])
    if cmd == "dialect" and len(args) == 4:
        table = cmd_table(os.path.abspath(args[0]), [args[2]], os.path.abspath(args[1]))
        return 1 if cmd_readme(args[3], args[2]) or table else 0
    if cmd == "qbe" and len(args) == 1:
        return cmd_qbe(args[0])
    if cmd == "selftest" and not args:
        return cmd_selftest()
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
