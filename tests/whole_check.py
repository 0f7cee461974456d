#!/usr/bin/env python3
"""Programs of the whole language (arrays, records, sets, strings, WITH,
constant expressions) against GNU Modula-2.

  whole_check.py gm2 FILE.mod...       builds each source that carries an
                                       "(* exit: N *)" comment, or begins with
                                       "(* expect: status N *)", with gm2 and
                                       compares its program's status with N
  whole_check.py random TOLVAR_CC FIRST LAST [-j N] [--keep DIR] [--kit]
                                       the random modules of whole_modules.py
                                       from seeds FIRST to LAST, each built
                                       by tolvar-cc and by gm2: both programs
                                       must exit with the status of the
                                       generator's model; TOLVAR_CC "-" builds
                                       with gm2 alone. --keep writes the
                                       modules that disagree into DIR. QBE as
                                       il_check.py finds it; without one the
                                       command is skipped (status 77). --kit:
                                       the modules of whole_modules.KitGen,
                                       which gm2 does not build alike, by
                                       tolvar-cc alone
  whole_check.py reduce TOLVAR_CC SEED  the module of SEED cut down, statement
                                       by statement, to one where a builder
                                       still disagrees with the model: it is
                                       printed for tolvar-cc and for gm2

gm2 builds a copy of the source that ends its body with exit(ExitCode) and
names the type of its set literals (il_check.gm2_source), in the dialect of
its "(* gm2: -fpimN *)" comment, else -fpim3 (DIV and MOD truncate, as the
kit's do). A source marked "(* gm2: no, REASON *)" is left out.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import il_check  # noqa: E402
import whole_modules  # noqa: E402


def gm2_status(text, work):
    """Builds text with gm2 in work and runs it: (status, None) or (None, why)."""
    gsrc = il_check.gm2_source(text)
    if gsrc is None:
        return None, "cannot add the call of exit"
    m = il_check.GM2_DIALECT_RE.search(text)
    dialect = m.group(1) if m else "-fpim3"
    exe, diag = il_check.gm2_build(gsrc, il_check.module_name(text), work, dialect)
    if exe is None:
        return None, "gm2 %s refused the program:\n%s" % (dialect, diag)
    try:
        res = subprocess.run([exe], cwd=work, capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        return None, "gm2's program did not end within 60 s"
    return res.returncode, None


EXPECT_STATUS_RE = re.compile(r"\A\(\* expect: status ([0-9]+) \*\)")


def sources_with_status(paths):
    """(path, text, N) of each source that states its status: "(* exit: N *)"
    anywhere, or "(* expect: status N *)" as its first line (tests/lang)."""
    for p in paths:
        with open(p, encoding="utf-8", errors="replace") as f:
            text = f.read()
        m = il_check.EXIT_RE.search(text) or EXPECT_STATUS_RE.match(text)
        if m:
            yield p, text, int(m.group(1))


def cmd_gm2(paths):
    if shutil.which("gm2") is None:
        print("FAIL: gm2 is not installed (apt-get install gm2)")
        return 1
    failures, count = 0, 0
    for src, text, expected in sources_with_status(paths):
        if il_check.NO_GM2_RE.search(text):
            continue
        count += 1
        base = os.path.basename(src)
        with tempfile.TemporaryDirectory() as work:
            status, why = gm2_status(text, work)
        if why:
            print("FAIL %s: %s" % (base, why))
            failures += 1
        elif status != expected & 0xFF:
            print("FAIL %s: gm2's program exits with %d, the source expects %d"
                  % (base, status, expected))
            failures += 1
        else:
            print("ok %s: %d (gm2 agrees)" % (base, status))
    if count == 0:
        print("FAIL: no source with an exit comment")
        return 1
    print("%d programs built with gm2, %d failures" % (count, failures))
    return 1 if failures else 0


def run_program(cmd, work):
    """Runs a built program: (status, None) or (None, why)."""
    try:
        res = subprocess.run(cmd, cwd=work, capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        return None, "the program did not end within 60 s"
    if res.returncode < 0:
        return None, "the program was killed by signal %d" % -res.returncode
    return res.returncode, None


def tolvar_cc_status(tolvar_cc, name, text, work):
    """Builds text with tolvar-cc in work and runs it: (status, None) or (None, why)."""
    src = os.path.join(work, name + ".mod")
    with open(src, "w", encoding="utf-8") as f:
        f.write(text)
    exe = os.path.join(work, name + ".cc-prog")
    res = subprocess.run([tolvar_cc, "-o", exe, src], cwd=work, capture_output=True,
                         text=True, timeout=120)
    if res.returncode != 0:
        return None, "tolvar-cc refused it (status %d):\n%s" % (res.returncode, res.stderr[:2000])
    status, why = run_program([exe], work)
    if why:
        return None, why
    return status, None


def random_one(job):
    """One seed: (seed, expected, {builder: status or why}, text)."""
    tolvar_cc, seed, kit = job
    text, expected = whole_modules.generate(seed, kit=kit)
    name = "Dt%d" % seed
    results = {}
    with tempfile.TemporaryDirectory() as work:
        if not kit:
            gm2_text, _ = whole_modules.generate(seed, gm2=True)
            status, why = gm2_status(gm2_text, work)
            results["gm2"] = why if why else status
        if tolvar_cc != "-":
            status, why = tolvar_cc_status(tolvar_cc, name, text, work)
            results["tolvar-cc"] = why if why else status
    return seed, expected, results, text


def cmd_random(args):
    import multiprocessing
    jobs, keep, kit = 4, None, False
    rest = []
    it = iter(args)
    for a in it:
        if a == "--kit":
            kit = True
        elif a == "-j":
            jobs = int(next(it))
        elif a == "--keep":
            keep = next(it)
        else:
            rest.append(a)
    if len(rest) != 3:
        print(__doc__)
        return 2
    tolvar_cc, first, last = rest[0], int(rest[1]), int(rest[2])
    if tolvar_cc != "-":
        tolvar_cc = os.path.abspath(tolvar_cc)
        qbe, bad = il_check.qbe_or_fail()
        if bad:
            return 1
        if qbe is None:
            return 77
        os.environ["QBE"] = qbe
    if shutil.which("gm2") is None:
        print("FAIL: gm2 is not installed (apt-get install gm2)")
        return 1
    if keep:
        os.makedirs(keep, exist_ok=True)
    count, bad = 0, 0
    with multiprocessing.Pool(jobs) as pool:
        for seed, expected, results, text in pool.imap_unordered(
                random_one, [(tolvar_cc, s, kit) for s in range(first, last + 1)]):
            count += 1
            wrong = {b: r for b, r in results.items() if r != expected & 0xFF}
            if not wrong:
                continue
            bad += 1
            for b, r in sorted(wrong.items()):
                said = ("exits with %d" % r) if isinstance(r, int) else r
                print("FAIL Dt%d: %s %s, the model %d" % (seed, b, said, expected & 0xFF))
            if keep:
                with open(os.path.join(keep, "Dt%d.mod" % seed), "w", encoding="utf-8") as f:
                    f.write(text)
    print("%d random modules, %d disagree" % (count, bad))
    return 1 if bad else 0


def cmd_reduce(args):
    if len(args) != 2:
        print(__doc__)
        return 2
    tolvar_cc, seed = args[0], int(args[1])
    if tolvar_cc != "-":
        tolvar_cc = os.path.abspath(tolvar_cc)
    g, _ = whole_modules.rm.generate_gen(seed, whole_modules.WholeGen)
    p = g.p

    def texts():
        """(text, gm2 text, model status) of the program as it stands, or None."""
        m = p.model(p)
        try:
            m.run_seq(p.init + p.body + p.fin)
        except (whole_modules.rm.Unsafe, whole_modules.rm.TooLong, KeyError, TypeError):
            return None
        v = m.env.get("ExitCode", 0)
        whole_modules.GM2_TEXT = True
        gm2_text = g.text(v)
        whole_modules.GM2_TEXT = False
        return g.text(v), gm2_text, v

    def disagrees():
        got = texts()
        if got is None:
            return None
        text, gm2_text, v = got
        with tempfile.TemporaryDirectory() as work:
            status, why = gm2_status(gm2_text, work)
            if why is None and status != v & 0xFF:
                return "gm2"
            if tolvar_cc != "-":
                status, why = tolvar_cc_status(tolvar_cc, "Dt%d" % seed, text, work)
                if status != v & 0xFF:
                    return "tolvar-cc"
        return None

    who = disagrees()
    if who is None:
        print("Dt%d: gm2 and tolvar-cc agree with the model" % seed)
        return 1
    changed = True
    while changed:
        changed = False
        for seq in [p.fin, p.init] + list(whole_modules.rm.statement_lists(p.body)):
            i = 0
            while i < len(seq):
                removed = seq.pop(i)
                if disagrees() == who:
                    changed = True
                else:
                    seq.insert(i, removed)
                    i += 1
    text, gm2_text, v = texts()
    print("(* %s disagrees with the model, %d *)" % (who, v & 0xFF))
    print(gm2_text if who == "gm2" else text)
    return 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "reduce":
        return cmd_reduce(argv[2:])
    if len(argv) >= 3 and argv[1] == "gm2":
        return cmd_gm2(argv[2:])
    if len(argv) >= 2 and argv[1] == "random":
        return cmd_random(argv[2:])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
