#!/usr/bin/env bash
# Another compiler accepts brenic's regenerated text: for every portable module
# (standard Modula-2 only), brenic must accept it without errors and GNU
# Modula-2 must compile and link brenic's output. A missing gm2 is a failure,
# not a skip.
#
#   gm2_check.sh BRENIC PORTABLE_DIR GOLDEN_DIR
#
# The modules are PORTABLE_DIR/*.mod and the golden cases whose stems
# PORTABLE_DIR/golden.list names, one per line ("#" starts a comment).
set -euo pipefail
. "$(dirname -- "${BASH_SOURCE[0]}")/common.sh"

USAGE="BRENIC PORTABLE_DIR GOLDEN_DIR"

[ $# -eq 3 ] || usage
brenic=$(program "$1")
portable=$2
golden=$3

if ! command -v gm2 >/dev/null 2>&1; then
  echo "FAIL: gm2 (GNU Modula-2) is not installed; install the Debian package gm2 (make deps)"
  exit 1
fi
# The default library path of Debian 12's gm2 is broken: name the PIM and ISO
# libraries of its own installation.
m2=$(gm2 -print-file-name=m2)
if [ ! -d "$m2/m2pim" ] || [ ! -d "$m2/m2iso" ]; then
  echo "FAIL: gm2's libraries are not in '$m2' (m2pim, m2iso)"
  exit 1
fi
gm2_flags=(-fpim -flibs=pim,iso -I"$m2/m2pim" -L"$m2/m2pim" -L"$m2/m2iso")

modules=("$portable"/*.mod)
[ -f "${modules[0]}" ] || { echo "FAIL: no module in '$portable'"; exit 1; }
if [ -f "$portable/golden.list" ]; then
  while read -r stem _; do
    case $stem in "" | "#"*) continue ;; esac
    modules+=("$golden/$stem.mod")
  done <"$portable/golden.list"
fi

work_folder

n=0
for src in "${modules[@]}"; do
  n=$((n + 1))
  name=${src##*/}
  subject=$name
  if [ ! -f "$src" ]; then
    fail "no such module"
    continue
  fi
  run=$work/$n/run
  mkdir -p -- "$run/gen" "$run/gen_qbe"
  cp -- "$src" "$run/"
  (cd -- "$run" && exec "$brenic" "$name") </dev/null >"$work/$n/stdout" 2>&1 || true
  if [ "$(tail -c 16 -- "$work/$n/stdout")" != "Parsed correctly" ]; then
    fail "brenic reports errors (a portable module must be error-free)"
    continue
  fi
  gen=("$run"/gen/*.mod)
  if [ "${#gen[@]}" -ne 1 ] || [ ! -f "${gen[0]}" ]; then
    fail "brenic wrote no file into gen/"
    continue
  fi
  # gm2 wants the file named after the module.
  comp=$work/$n/gm2
  mkdir -- "$comp"
  cp -- "${gen[0]}" "$comp/"
  module=${gen[0]##*/}
  if ! (cd -- "$comp" && gm2 "${gm2_flags[@]}" -c "$module") >"$work/$n/gm2.log" 2>&1; then
    fail "gm2 does not compile brenic's output:"
    cat -- "$work/$n/gm2.log"
    echo "--- brenic's output:"
    cat -- "${gen[0]}"
    echo
    continue
  fi
  if ! (cd -- "$comp" && gm2 "${gm2_flags[@]}" "$module" -o prog -lpthread) >"$work/$n/link.log" 2>&1; then
    fail "gm2 does not link brenic's output:"
    cat -- "$work/$n/link.log"
    continue
  fi
  echo "ok $name"
done

echo "gm2 check: ${#modules[@]} modules, $failures failures"
[ "$failures" -eq 0 ]
