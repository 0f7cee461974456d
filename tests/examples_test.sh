#!/usr/bin/env bash
# Runs one example program through both compilers.
#
#   examples_test.sh TOLVAR BRENIC EXAMPLE.mod
#
# An example states its expected exit status on its first line, exactly
# "(* exit: N *)" with N from 0 to 255. Each compiler runs in a fresh folder
# that has gen/ and gen_qbe/ and must report "Parsed correctly" with exit
# status 0, an empty standard error, a listing without errors and its output
# file. tolvar's $main must return ExitCode. The regenerated module must
# regenerate to itself and compile to the same IL as the example. Where QBE
# is found (find_qbe in common.sh), the program is also built with it and cc
# and run, and its exit status must be N; without QBE that step says it was
# skipped.
#
# An example whose second line is "(* language: whole *)" uses arrays,
# records, sets or strings: tolvar must refuse it with nothing but
# "construct not supported in scalar subset" errors, and its program is
# tolvar-cc's (tests/cc_test.sh, make -C examples); brenic's output must
# regenerate to itself.
set -euo pipefail
. "$(dirname -- "${BASH_SOURCE[0]}")/common.sh"

USAGE="TOLVAR BRENIC EXAMPLE.mod"
[ $# -eq 3 ] || usage
tolvar=$(program "$1")
brenic=$(program "$2")
qbe=$(find_qbe)
[ -f "$3" ] || { echo "no example at '$3'" >&2; exit 2; }
src=$3
file=${src##*/}
stem=${file%.mod}
subject=$file

work_folder

first=$(head -n 1 -- "$src")
expected=
if [[ $first =~ ^\(\*\ exit:\ ([0-9]{1,3})\ \*\)$ ]] && [ "${BASH_REMATCH[1]}" -le 255 ]; then
  expected=$((10#${BASH_REMATCH[1]}))
else
  fail "first line is not '(* exit: N *)' with N from 0 to 255: '$first'"
fi
whole=
[ "$(sed -n 2p -- "$src")" = '(* language: whole *)' ] && whole=yes
module=$(grep -o -m 1 'MODULE  *[A-Za-z][A-Za-z0-9]*' -- "$src" | sed 's/^MODULE  *//' || true)
[ -n "$module" ] || { fail "no MODULE heading"; exit 1; }

# run COMPILER DIR SOURCE: one compilation in DIR, checked; the output file
# is left in DIR for the caller.
run() {
  local bin=$1 dir=$2 source=$3 name out
  name=${bin##*/}
  mkdir -p -- "$dir/gen" "$dir/gen_qbe"
  cp -- "$source" "$dir/$stem.mod"
  local status=0
  (cd -- "$dir" && exec "$bin" "$stem.mod") </dev/null >"$dir/stdout" 2>"$dir/stderr" || status=$?
  [ "$status" -eq 0 ] || fail "$name ended with status $status"
  if [ -s "$dir/stderr" ]; then
    fail "$name wrote to standard error:"
    cat -- "$dir/stderr"
  fi
  if [ "$(head -n 1 -- "$dir/stdout")" != Parsing ] ||
     [ "$(tail -c 16 -- "$dir/stdout")" != "Parsed correctly" ]; then
    fail "$name did not report 'Parsed correctly':"
    cat -- "$dir/stdout"; echo
    [ -f "$dir/$stem.LST" ] && cat -- "$dir/$stem.LST"
  fi
  grep -qx '    0 errors' -- "$dir/$stem.LST" 2>/dev/null || fail "$name's listing shows errors or is missing"
  case $name in
    tolvar) out=$dir/gen_qbe/$module.ssa ;;
    *) out=$dir/gen/$module.mod ;;
  esac
  [ -s "$out" ] || fail "$name wrote no ${out#"$dir"/}"
}

# refused_by_tolvar: tolvar's run on the example reports errors, and each
# one is the scalar subset's refusal.
refused_by_tolvar() {
  local dir=$work/tolvar status=0
  mkdir -p -- "$dir/gen_qbe"
  cp -- "$src" "$dir/$stem.mod"
  (cd -- "$dir" && exec "$tolvar" "$stem.mod") </dev/null >"$dir/stdout" 2>"$dir/stderr" || status=$?
  [ "$status" -eq 0 ] || fail "tolvar ended with status $status"
  [ -s "$dir/stderr" ] && { fail "tolvar wrote to standard error:"; cat -- "$dir/stderr"; }
  [ "$(tail -c 16 -- "$dir/stdout")" = "Incorrect source" ] ||
    fail "tolvar did not report 'Incorrect source' for a whole-language example"
  local others
  others=$(grep '^\*\*\*\*\*' -- "$dir/$stem.LST" |
           grep -v -c 'qbe backend: construct not supported in scalar subset$' || true)
  [ "$others" -eq 0 ] || { fail "tolvar lists $others other error(s):"; cat -- "$dir/$stem.LST"; }
}

if [ -n "$whole" ]; then
  refused_by_tolvar
else
  run "$tolvar" "$work/tolvar" "$src"
fi
run "$brenic" "$work/brenic" "$src"
ssa=$work/tolvar/gen_qbe/$module.ssa
gen=$work/brenic/gen/$module.mod
if [ -z "$whole" ] && [ -f "$ssa" ]; then
  grep -qx '  ret %ec' -- "$ssa" || fail "\$main does not return ExitCode (no whole-number variable ExitCode?)"
fi

# The regenerated text is a fixed point of brenic and means what the example means.
if [ -f "$gen" ]; then
  run "$brenic" "$work/again" "$gen"
  cmp -s -- "$gen" "$work/again/gen/$module.mod" || {
    fail "brenic's output does not regenerate to itself"
    diff -u -- "$gen" "$work/again/gen/$module.mod" || true
  }
  [ -z "$whole" ] && run "$tolvar" "$work/again-qbe" "$gen"
  if [ -z "$whole" ] && [ -f "$ssa" ]; then
    cmp -s -- "$ssa" "$work/again-qbe/gen_qbe/$module.ssa" || {
      fail "the regenerated module compiles to other IL than the example"
      diff -u -- "$ssa" "$work/again-qbe/gen_qbe/$module.ssa" || true
    }
  fi
fi

# The whole road to a program, where QBE is at hand.
if [ -n "$whole" ]; then
  [ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
  echo "ok $file (whole language: tolvar refuses it, brenic regenerates it)"
  exit 0
elif [ -z "$qbe" ]; then
  echo "skipped: the QBE run of $file (no QBE: \$QBE, qbe on PATH, ../shared/tools/qbe)"
elif [ -f "$ssa" ] && [ -n "$expected" ]; then
  if "$qbe" -o "$work/$module.s" "$ssa" && cc "$work/$module.s" -o "$work/$module"; then
    status=0
    "$work/$module" </dev/null >/dev/null || status=$?
    [ "$status" -eq "$expected" ] || fail "the program ended with status $status, expected $expected"
  else
    fail "qbe or cc refused gen_qbe/$module.ssa"
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "ok $file (exit: $expected${qbe:+, the program built by QBE agrees})"
