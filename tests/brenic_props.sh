#!/usr/bin/env bash
# Properties of brenic's regenerated text, checked over every module of the
# given folders that brenic accepts without errors:
#   idempotence   brenic of brenic's output yields the same bytes again;
#   same meaning  tolvar writes byte-identical IL from the module and from its
#                 regeneration, and both compilers print the same standard
#                 output (symbol table and verdict) for the two.
# Identifiers and literals of any length are written whole, so no module is
# left out.
#
#   brenic_props.sh BRENIC TOLVAR DIR...
set -euo pipefail
. "$(dirname -- "${BASH_SOURCE[0]}")/common.sh"

usage() {
  echo "usage: $0 BRENIC TOLVAR DIR..." >&2
  exit 2
}

[ $# -ge 3 ] || usage
brenic=$(program "$1")
tolvar=$(program "$2")
shift 2

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

# run COMPILER SRC DIR: runs COMPILER on a copy of SRC in the fresh folder DIR
# (with gen/ and gen_qbe/), standard output into DIR.stdout.
run() {
  mkdir -p -- "$3/gen" "$3/gen_qbe"
  cp -- "$2" "$3/"
  (cd -- "$3" && exec "$1" "$(basename -- "$2")") </dev/null >"$3.stdout" 2>"$3.stderr"
}

# The one file a run wrote into DIR/SUB, or nothing.
output_of() {
  local files=("$1"/"$2"/*)
  [ "${#files[@]}" -eq 1 ] && [ -f "${files[0]}" ] && echo "${files[0]}"
}

checked=0 failed=0
n=0
fail() {
  echo "FAIL $name: $*"
  failed=$((failed + 1))
}

for dir in "$@"; do
  [ -d "$dir" ] || { echo "no folder '$dir'" >&2; exit 2; }
  for src in "$dir"/*.mod; do
    [ -f "$src" ] || continue
    name=${src#"${src%/*/*}"/}
    n=$((n + 1))
    w=$work/$n
    mkdir -- "$w"
    run "$brenic" "$src" "$w/b1" || true
    if [ "$(tail -c 16 -- "$w/b1.stdout")" != "Parsed correctly" ]; then
      continue
    fi
    checked=$((checked + 1))
    gen1=$(output_of "$w/b1" gen) || { fail "brenic wrote no file into gen/"; continue; }

    # Idempotence.
    run "$brenic" "$gen1" "$w/b2" || true
    if gen2=$(output_of "$w/b2" gen); then
      if ! cmp -s -- "$gen1" "$gen2"; then
        fail "brenic of brenic's output differs from it"
        diff -u --label "brenic output" --label "brenic of that" -- "$gen1" "$gen2" || true
      fi
    else
      fail "brenic wrote no file for its own output"
    fi
    if ! cmp -s -- "$w/b1.stdout" "$w/b2.stdout"; then
      fail "brenic's standard output differs for the regenerated module"
      diff -u --label source --label regenerated -- "$w/b1.stdout" "$w/b2.stdout" || true
    fi

    # Same meaning for tolvar.
    run "$tolvar" "$src" "$w/t1" || true
    run "$tolvar" "$gen1" "$w/t2" || true
    ssa1=$(output_of "$w/t1" gen_qbe) || { fail "tolvar wrote no IL for the module"; continue; }
    ssa2=$(output_of "$w/t2" gen_qbe) || { fail "tolvar wrote no IL for the regenerated module"; continue; }
    if ! cmp -s -- "$ssa1" "$ssa2"; then
      fail "tolvar's IL differs between the module and its regeneration"
      diff -u --label source --label regenerated -- "$ssa1" "$ssa2" || true
    fi
    if ! cmp -s -- "$w/t1.stdout" "$w/t2.stdout"; then
      fail "tolvar's standard output differs between the module and its regeneration"
      diff -u --label source --label regenerated -- "$w/t1.stdout" "$w/t2.stdout" || true
    fi
    for e in "$w"/*.stderr; do
      [ -s "$e" ] && fail "output on standard error: $(head -c 200 -- "$e")"
    done
    rm -rf -- "$w"
  done
done

echo "brenic properties: $checked modules checked, $failed failures"
if [ "$checked" -eq 0 ]; then
  echo "FAIL: no error-free module found in $*"
  exit 1
fi
[ "$failed" -eq 0 ]
