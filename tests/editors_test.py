#!/usr/bin/env python3
"""The README's editor recipes, run as written on tolvar-cc's messages.

  editors_test.py TOLVAR_CC README

vim: every vim found (nvim, vim; at least one must be) runs headless in a
scratch folder and fills its quickfix list with its default 'errorformat',
once through the README's 'makeprg' on a module in a subfolder and once with
the README's makefile rule through ':make %<'. The valid entries must be
tolvar-cc's errors, each with its file, line, column and text, and the cursor
put on an entry's column must stand on the character the caret marks (a tab
before it counts one column, as vim counts).

VS Code: the task of the README's tasks.json runs as VS Code would run it on
the module (its variables filled in, its command in its folder), and each
line of the output is read with the regular expression of the $gcc problem
matcher and its file placed by the task's fileLocation, as VS Code places it.
Each problem must name the module itself at the error's line and column.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# The module of the README's example, and one with a tab before the error.
BAD = """MODULE Bad;
VAR i: INTEGER;
    s: SET OF CHAR;
BEGIN
  i := TRUE;
  WHILE i DO i := i + 1 END
END Bad
"""
BAD_ERRORS = [
    (5, 8, "error", "incompatible assignment: INTEGER := BOOLEAN"),
    (6, 9, "error", "BOOLEAN condition required, found INTEGER"),
    (7, 8, "error", "'.' expected"),
]
TAB = "MODULE Tab;\nVAR i: INTEGER;\nBEGIN\n\ti := TRUE\nEND Tab.\n"
TAB_ERRORS = [(4, 7, "error", "incompatible assignment: INTEGER := BOOLEAN")]

# VS Code's $gcc problem matcher: the pattern it calls gnu, owner cpp, files
# relative to the workspace folder unless the task says otherwise.
GCC_PATTERN = re.compile(r"^([^:]*):(\d+):(?:(\d+):)?\s+(?:fatal\s+)?(error|warning|info):\s+(.*)$")

failures = 0


def fail(what):
    global failures
    print(f"FAIL editors: {what}")
    failures += 1


def readme_recipes(readme):
    """The makeprg line, the makefile rule and the tasks.json of the README."""
    text = open(readme, encoding="utf-8").read()
    if "`:make %<`" not in text:
        fail("the README does not give vim's :make %< for the makefile")
    lines = text.split("\n")
    makeprg = next(l.strip() for l in lines if l.startswith("    :set makeprg="))
    start = lines.index("    %: %.mod")
    rule = "\n".join(l[4:] for l in lines[start:start + 2]) + "\n"
    at = next(i for i, l in enumerate(lines) if ".vscode/tasks.json" in l)
    first = next(i for i in range(at, len(lines)) if lines[i] == "    {")
    last = next(i for i in range(first, len(lines)) if lines[i] == "    }")
    task = json.loads("\n".join(l[4:] for l in lines[first:last + 1]))["tasks"][0]
    return makeprg, rule, task


def vims():
    found = []
    for name, args in (("nvim", ["--headless"]), ("vim", ["-N", "-es"])):
        path = shutil.which(name)
        if path:
            found.append((name, [path, "-u", "NONE", "-i", "NONE", "-n"] + args))
    return found


QUICKFIX_SCRIPT = r"""
edit {source}
{setup}
silent make {target}
let s:out = []
let s:list = getqflist()
for s:i in range(len(s:list))
  let s:e = s:list[s:i]
  if s:e.valid
    execute 'silent cc ' . (s:i + 1)
    call add(s:out, json_encode([bufname(s:e.bufnr), s:e.lnum, s:e.col, s:e.text, line('.'), getline('.')[col('.') - 1]]))
  endif
endfor
call writefile(s:out, 'quickfix.txt')
qall!
"""


def vim_case(vim, env, work, label, source, text, errors, setup, target, make=False):
    """Runs vim in work on source; checks its valid quickfix entries (and
    make's own line, with make)."""
    name, command = vim
    path = os.path.join(work, source)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    with open(os.path.join(work, "check.vim"), "w", encoding="utf-8") as f:
        f.write(QUICKFIX_SCRIPT.format(source=source, setup=setup, target=target))
    result = subprocess.run(command + ["-S", "check.vim"], cwd=work, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    listing = os.path.join(work, "quickfix.txt")
    if result.returncode != 0 or not os.path.exists(listing):
        fail(f"{name}, {label}: vim ended with {result.returncode} and no quickfix list: {result.stdout!r}")
        return
    got = [json.loads(l) for l in open(listing, encoding="utf-8").read().splitlines()]
    # make's own last line ("make: *** [Makefile:2: x] Error 1") is taken for
    # a location too, as it is after a C compiler.
    if make and got and got[-1][0].startswith("make: ***"):
        got.pop()
    want = []
    lines = text.split("\n")[:-1]
    for line, col, kind, message in errors:
        # The cursor at the caret's character; past the last line vim stays
        # on the last one, past the end of a line on its last character.
        entry = [source, line, col, f" {kind}: {message}"]
        if line <= len(lines):
            entry += [line, lines[line - 1][min(col, len(lines[line - 1])) - 1]]
        want.append(entry)
    got = [e if e[1] <= len(lines) else e[:4] for e in got]
    if got != want:
        fail(f"{name}, {label}: quickfix entries {got}, expected {want}")
    os.remove(listing)


def vim_rows(env, makeprg, rule, work):
    found = vims()
    if not found:
        fail("neither nvim nor vim is installed (Debian package neovim)")
        return
    for vim in found:
        before = failures
        folder = os.path.join(work, vim[0])
        os.makedirs(folder)
        vim_case(vim, env, folder, "makeprg, a module in a subfolder", "sub/bad.mod", BAD, BAD_ERRORS,
                 makeprg, "")
        vim_case(vim, env, folder, "makeprg, a tab before the error", "tab.mod", TAB, TAB_ERRORS,
                 makeprg, "")
        with open(os.path.join(folder, "Makefile"), "w", encoding="utf-8") as f:
            f.write(rule)
        vim_case(vim, env, folder, "the makefile and :make %<", "bad.mod", BAD, BAD_ERRORS, "", "%<",
                 make=True)
        if failures == before:
            print(f"ok   editors: {vim[0]}'s quickfix list")


def expand(value, variables):
    return re.sub(r"\$\{(\w+)\}", lambda m: variables[m.group(1)], value)


def vscode_rows(env, task, work):
    before = failures
    folder = os.path.join(work, "vscode", "sub")
    os.makedirs(folder)
    for label, base, text, errors in (("bad.mod", "bad.mod", BAD, BAD_ERRORS),
                                      ("a tab before the error", "tab.mod", TAB, TAB_ERRORS)):
        source = os.path.join(folder, base)
        with open(source, "w", encoding="utf-8") as f:
            f.write(text)
        variables = {"file": source, "fileDirname": folder, "fileBasename": base,
                     "workspaceFolder": os.path.join(work, "vscode")}
        if task.get("type") != "process" or task.get("command") != "tolvar-cc":
            fail(f"the task is not the process tolvar-cc: {task}")
            return
        args = [expand(a, variables) for a in task["args"]]
        cwd = expand(task.get("options", {}).get("cwd", "${workspaceFolder}"), variables)
        result = subprocess.run([task["command"]] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        matcher = task["problemMatcher"]
        if matcher.get("base") != "$gcc":
            fail(f"the problem matcher is not based on $gcc: {matcher}")
            return
        location = matcher.get("fileLocation", ["relative", "${workspaceFolder}"])
        got = []
        for line in result.stdout.decode("utf-8").split("\n"):
            m = GCC_PATTERN.match(line)
            if not m:
                continue
            name = m.group(1)
            if location == "absolute" or location == ["absolute"]:
                place = name
            elif isinstance(location, list) and location[0] == "relative":
                # VS Code joins the folder and the name as text, an absolute
                # name too.
                place = os.path.normpath(expand(location[1], variables) + "/" + name)
            else:
                fail(f"fileLocation {location} is not one this test knows")
                return
            got.append((place, int(m.group(2)), int(m.group(3) or 0), m.group(4), m.group(5)))
        want = [(source, line, col, kind, message) for line, col, kind, message in errors]
        if got != want:
            fail(f"VS Code, {label}: problems {got}, expected {want}")
    if failures == before:
        print("ok   editors: VS Code's task and $gcc problem matcher")


def main():
    if len(sys.argv) != 3:
        print("usage: editors_test.py TOLVAR_CC README", file=sys.stderr)
        return 2
    # The recipes call tolvar-cc by name: the one under test comes first on PATH.
    env = dict(os.environ)
    env["PATH"] = os.path.dirname(os.path.abspath(sys.argv[1])) + os.pathsep + env.get("PATH", "")
    for name in ("MAKEFLAGS", "MAKELEVEL", "MFLAGS"):
        env.pop(name, None)
    makeprg, rule, task = readme_recipes(sys.argv[2])
    work = tempfile.mkdtemp()
    # The editors keep their logs and state in the scratch folder, not in the
    # user's home.
    for name in ("XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"):
        env[name] = os.path.join(work, "home", name.lower())
    env["NVIM_LOG_FILE"] = os.path.join(work, "home", "nvim.log")
    try:
        vim_rows(env, makeprg, rule, work)
        vscode_rows(env, task, work)
    finally:
        shutil.rmtree(work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
