#!/usr/bin/env bash
# The scalar part translates exactly as tolvar translates it: for every module
# of the suite and the examples that tolvar compiles without an error,
# "tolvar-cc -S" writes byte for byte tolvar's IL.
#
#   scalar_same.sh TOLVAR_CC TOLVAR KIT_ROOT
set -euo pipefail
. "$(dirname -- "${BASH_SOURCE[0]}")/common.sh"

USAGE="TOLVAR_CC TOLVAR KIT_ROOT"
[ $# -eq 3 ] || usage
tcc=$(program "$1")
tolvar=$(program "$2")
root=$(cd "$3" && pwd)
subject=tolvar-cc
work_folder
mkdir -p "$work/gen_qbe" "$work/tmp"
cd "$work"

compared=0
for mod in "$root"/tests/golden/*.mod "$root"/tests/il/*.mod "$root"/examples/*.mod; do
  cp -- "$mod" m.mod
  rm -f gen_qbe/*
  "$tolvar" m.mod >out 2>&1 || true
  grep -q 'Parsed correctly' out || continue
  il=$(ls gen_qbe)
  status=0
  TMPDIR=$work/tmp "$tcc" -S -o cc.ssa m.mod 2>err || status=$?
  if [ "$status" -ne 0 ]; then
    fail "${mod#"$root"/}: status $status"
    cat err
  elif ! cmp -s "gen_qbe/$il" cc.ssa; then
    fail "${mod#"$root"/}: the IL differs from tolvar's"
    diff -u "gen_qbe/$il" cc.ssa | head -n 20
  fi
  compared=$((compared + 1))
done
[ "$compared" -ge 50 ] || fail "only $compared modules compiled by tolvar without an error"
if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s) in $compared modules"
  exit 1
fi
echo "ok: $compared modules, the same IL"
