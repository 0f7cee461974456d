#!/usr/bin/env bash
# Neovim's built-in client against tolvar-lsp, headless, on a module with
# errors: its diagnostics list holds tolvar-cc's lines and texts, and hover
# and go-to-definition answer on a name.
#
#   nvim_test.sh TOLVAR_LSP TOLVAR_CC
set -euo pipefail
here=$(cd "$(dirname -- "$0")" && pwd)
. "$here/../common.sh"

USAGE="TOLVAR_LSP TOLVAR_CC"
[ $# -eq 2 ] || usage
server=$(program "$1") cc=$(program "$2")
command -v nvim >/dev/null || { echo "FAIL: nvim is not installed (Debian package neovim)"; exit 1; }

work_folder
cp "$here/nvim_errors.mod" "$work/m.mod"
# What tolvar-cc says: its error lines as "diagnostic LINE: MESSAGE".
(cd "$work" && "$cc" -fsyntax-only m.mod 2>&1 >/dev/null || true) |
  sed -n 's/^m\.mod:\([0-9]*\):[0-9]*: [a-z]*: \(.*\)$/diagnostic \1: \2/p' | sort -t: -k1,1 -s >"$work/expected"
[ "$(grep -c . "$work/expected")" -ge 3 ] || fail "tolvar-cc gave fewer than three messages on the module"
# The hover and definition of "count" where it is used on line 7.
cat >>"$work/expected" <<'END'
hover: ```modula2 | VAR count: INTEGER | ```
definition 2:5
done
END

export LSP_OUT=$work/got LSP_SERVER=$server LSP_LINE=7 LSP_COL=9
status=0
(cd "$work" && HOME=$work XDG_CONFIG_HOME=$work XDG_DATA_HOME=$work XDG_STATE_HOME=$work \
  timeout 120 nvim --headless --clean -n -i NONE -u NONE \
    -c "luafile $here/nvim_test.lua" m.mod </dev/null >"$work/nvim.log" 2>&1) || status=$?
[ "$status" -eq 0 ] || { fail "nvim ended with status $status"; cat "$work/nvim.log" "$work/got" 2>/dev/null || true; }
# Neovim sorts by line and column; tolvar-cc's order is the same but for the
# note, which may stand on an earlier line: both are compared sorted by line.
{ grep '^diagnostic' "$work/got" | sort -t: -k1,1 -s; grep -v '^diagnostic' "$work/got"; } >"$work/got.sorted" || true
if ! diff -u "$work/expected" "$work/got.sorted" >"$work/diff"; then
  fail "Neovim's view differs (- expected, + Neovim):"
  cat "$work/diff"
fi
[ "$failures" -eq 0 ] || exit 1
cat "$work/got"
echo "ok Neovim: $(grep -c '^diagnostic' "$work/got") diagnostics, hover and definition"
