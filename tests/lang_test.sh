#!/usr/bin/env bash
# The whole language through tolvar-cc, the real QBE and cc: one module per
# case in tests/lang, whose first line says what is expected:
#   (* expect: status N *)         built; the program exits with N
#   (* expect: error *)            refused with status 1, nothing built
#   (* expect: run-time error *)   built; the program stops with the run-time status
# Where NAME.err lies beside NAME.mod, standard error must be exactly that;
# otherwise it must be empty. Each case runs in a fresh folder, as
# "tolvar-cc --run NAME.mod".
#
#   lang_test.sh TOLVAR_CC KIT_ROOT
set -euo pipefail
. "$(dirname -- "${BASH_SOURCE[0]}")/common.sh"

USAGE="TOLVAR_CC KIT_ROOT"
[ $# -eq 2 ] || usage
tcc=$(program "$1")
root=$(cd "$2" && pwd)
qbe=$(find_qbe)
subject=tolvar-cc
work_folder
if [ -z "$qbe" ]; then
  echo "skipped: no QBE (\$QBE, qbe on PATH or ../shared/tools/qbe)"
  exit 0
fi
runtime_status=70

count=0
for mod in "$root"/tests/lang/*.mod; do
  name=$(basename -- "$mod" .mod)
  expect=$(head -n 1 -- "$mod" | sed -n 's/^(\* expect: \(.*\) \*)$/\1/p')
  case "$expect" in
    "status "*) want=${expect#status } ;;
    error) want=1 ;;
    "run-time error") want=$runtime_status ;;
    *) fail "$name: no expect line"; continue ;;
  esac
  dir=$work/$name
  mkdir -p "$dir/tmp"
  cp -- "$mod" "$dir/"
  status=0
  (cd "$dir" && TMPDIR=$dir/tmp QBE=$qbe "$tcc" --run "$name.mod" >out 2>err) || status=$?
  [ "$status" -eq "$want" ] || { fail "$name: status $status, expected $want"; cat "$dir/err"; }
  if [ -f "$root/tests/lang/$name.err" ]; then
    diff -u "$root/tests/lang/$name.err" "$dir/err" || fail "$name: standard error differs"
  else
    [ ! -s "$dir/err" ] || { fail "$name: standard error is not empty"; cat "$dir/err"; }
  fi
  count=$((count + 1))
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s) in $count cases"
  exit 1
fi
echo "ok: $count cases"
