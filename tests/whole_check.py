#!/usr/bin/env python3
"""Programs of the whole language (arrays, records, sets, strings, WITH,
constant expressions) against GNU Modula-2.

  whole_check.py gm2 FILE.mod...       builds each source that carries an
                                       "(* exit: N *)" comment with gm2 and
                                       compares its program's status with N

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


def cmd_gm2(paths):
    if shutil.which("gm2") is None:
        print("FAIL: gm2 is not installed (apt-get install gm2)")
        return 1
    failures, count = 0, 0
    for src, text, expected in il_check.sources_with_exit(paths):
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


def main(argv):
    if len(argv) >= 3 and argv[1] == "gm2":
        return cmd_gm2(argv[2:])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
