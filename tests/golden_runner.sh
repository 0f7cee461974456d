#!/usr/bin/env bash
# Runs one golden case with one compiler and compares what the run produced
# with the case's expectation files.
#
#   golden_runner.sh tolvar|brenic COMPILER CASE.mod|CASE.make
#
# A case is a set of files in one folder that share a stem x:
#   x.mod    the source
#   x.out    expected standard output of both compilers
#   x.lst    expected listing (x.LST) of both compilers
#   x.bout   brenic's standard output, where it differs from x.out
#   x.blst   brenic's listing, where it differs from x.lst
#   x.ssa    expected gen_qbe/<Module>.ssa of tolvar
#   x.gen    expected gen/<Module>.mod of brenic
#   x.nogen  marker: run without gen/ and gen_qbe/; no output file may appear
#   x.make   instead of x.mod for a case too large to read in a diff: a script
#            that writes x.mod and its large expectations (see its head);
#            the other expectation files stand beside it as usual
# Only the expectation files that exist are checked; a case with none fails.
# Every run must end with status 0, write nothing to standard error, leave
# the source untouched and create no file besides the listing and the one
# generated file in the compiler's own output folder.
#
# UPDATE=1 writes the actual outputs over the expectations instead of
# comparing. A case without any expectation gets all of them; otherwise only
# the existing ones are rewritten (those of a generated case only where they
# are files beside the script), except that a generated-file expectation is
# added when the other compiler's already exists. brenic writes x.bout/x.blst
# only where its output differs from x.out/x.lst (and removes them where it no
# longer does), so brenic's update must run after tolvar's: CTest orders them.
set -euo pipefail
. "$(dirname -- "${BASH_SOURCE[0]}")/common.sh"

USAGE="tolvar|brenic COMPILER CASE.mod|CASE.make"

[ $# -eq 3 ] || usage
kind=$1
case $kind in
  tolvar) gendir=gen_qbe otherdir=gen genext=ssa othergenext=gen ;;
  brenic) gendir=gen otherdir=gen_qbe genext=gen othergenext=ssa ;;
  *) usage ;;
esac
bin=$(program "$2")
[ -f "$3" ] || { echo "no golden case at '$3'" >&2; exit 2; }
src=$3
stem=${src%.*}
name=${stem##*/}
test_name=golden.$kind.$name
subject=$test_name
update=0
[ "${UPDATE:-}" = 1 ] && update=1

work_folder

# A generated case is put together in a folder of its own: what its script
# writes, and the expectation files beside the script.
made_from=
if [ "${src##*.}" = make ]; then
  made_from=$stem
  mkdir -- "$work/case"
  bash -- "$src" "$work/case/$name" || { echo "FAIL $test_name: ${src##*/} failed"; exit 1; }
  for ext in out lst bout blst ssa gen nogen; do
    [ -e "$stem.$ext" ] && [ ! -e "$work/case/$name.$ext" ] && cp -- "$stem.$ext" "$work/case/"
  done
  stem=$work/case/$name
  src=$stem.mod
fi
run=$work/run
mkdir -- "$run"
nogen=0
if [ -e "$stem.nogen" ]; then
  nogen=1
else
  mkdir -- "$run/gen" "$run/gen_qbe"
fi
cp -- "$src" "$run/$name.mod"

status=0
(cd -- "$run" && exec "$bin" "$name.mod") \
  <"/dev/null" >"$work/stdout" 2>"$work/stderr" || status=$?


# compare WHAT EXPECTED ACTUAL ACTUAL_LABEL
compare() {
  if ! cmp -s -- "$2" "$3"; then
    fail "$1 differs from ${2##*/}"
    diff -u --text --label "expected ${2##*/}" --label "actual $4" -- "$2" "$3" || true
  fi
}

# put ACTUAL TARGET: replace an expectation file that differs in one step,
# so that a concurrent reader sees either the old or the new contents.
put() {
  local tmp target=$2
  cmp -s -- "$1" "$target" && return 0
  if [ -n "$made_from" ]; then
    target=$made_from.${2##*.}
    if [ ! -e "$target" ]; then
      echo "$test_name: ${2##*/} comes from ${made_from##*/}.make; change the script"
      return 0
    fi
  fi
  tmp=$(mktemp -- "$target.XXXXXX")
  cp -- "$1" "$tmp"
  mv -f -- "$tmp" "$target"
  echo "$test_name: wrote ${target##*/}"
}

# --- the run itself ----------------------------------------------------------

if [ "$status" -ne 0 ]; then
  fail "exit status $status, expected 0"
fi
if [ -s "$work/stderr" ]; then
  fail "unexpected output on standard error:"
  cat -- "$work/stderr"
fi
if ! cmp -s -- "$src" "$run/$name.mod"; then
  fail "the source $name.mod was changed by the run"
fi

# Every entry of the run folder must be one the run may create.
generated=()
while IFS= read -r -d '' entry; do
  rel=${entry#"$run"/}
  case $rel in
    "$name.mod" | "$name.LST") ;;
    gen | gen_qbe) [ "$nogen" -eq 0 ] || fail "created the folder $rel" ;;
    "$gendir"/*) generated+=("$rel") ;;
    *) fail "created an unexpected file $rel" ;;
  esac
done < <(find "$run" -mindepth 1 -print0 | sort -z)
if [ "${#generated[@]}" -gt 1 ]; then
  fail "more than one file created in $gendir/: ${generated[*]}"
fi
[ "$nogen" -eq 0 ] && [ ! -d "$run/$otherdir" ] && fail "the folder $otherdir/ disappeared"

listing=$run/$name.LST
[ -e "$listing" ] && [ ! -f "$listing" ] && fail "$name.LST is not a plain file"

# --- expectations ----------------------------------------------------------------

exp_out=$stem.out
exp_lst=$stem.lst
if [ "$kind" = brenic ]; then
  [ -e "$stem.bout" ] && exp_out=$stem.bout
  [ -e "$stem.blst" ] && exp_lst=$stem.blst
fi
exp_gen=$stem.$genext

fresh=1
for ext in out lst bout blst ssa gen; do
  [ -e "$stem.$ext" ] && fresh=0
done

run_ok=1
[ "$failures" -eq 0 ] || run_ok=0

# update_text ACTUAL SHARED_EXT BRENIC_EXT: rewrite the stdout or listing
# expectation of this compiler from ACTUAL.
update_text() {
  local actual=$1 shared=$stem.$2 own=$stem.$3
  if [ "$kind" = tolvar ]; then
    if [ "$fresh" -eq 1 ] || [ -e "$shared" ]; then put "$actual" "$shared"; fi
  elif [ -e "$shared" ]; then
    if cmp -s -- "$actual" "$shared"; then
      if [ -e "$own" ]; then
        rm -f -- "$own"
        echo "$test_name: removed ${own##*/} (same as ${shared##*/})"
      fi
    else
      put "$actual" "$own"
    fi
  elif [ -e "$own" ]; then
    put "$actual" "$own"
  elif [ "$fresh" -eq 1 ]; then
    put "$actual" "$shared"
  fi
}

if [ "$update" -eq 1 ]; then
  if [ "$run_ok" -eq 1 ]; then
    update_text "$work/stdout" out bout
    if [ -f "$listing" ]; then
      update_text "$listing" lst blst
    elif [ -e "$exp_lst" ]; then
      fail "no listing $name.LST was created"
    fi
    if [ "$nogen" -eq 0 ]; then
      if [ "${#generated[@]}" -eq 1 ]; then
        if [ "$fresh" -eq 1 ] || [ -e "$exp_gen" ] || [ -e "$stem.$othergenext" ]; then
          put "$run/${generated[0]}" "$exp_gen"
        fi
      elif [ -e "$exp_gen" ]; then
        fail "no file was created in $gendir/"
      fi
    fi
  else
    echo "$test_name: expectations left unchanged because the run failed"
  fi
else
  checked=0
  if [ -e "$exp_out" ]; then
    checked=1
    compare "standard output" "$exp_out" "$work/stdout" "stdout"
  fi
  if [ -e "$exp_lst" ]; then
    checked=1
    if [ -f "$listing" ]; then
      compare "listing" "$exp_lst" "$listing" "$name.LST"
    else
      fail "no listing $name.LST was created"
    fi
  fi
  if [ -e "$exp_gen" ]; then
    checked=1
    if [ "$nogen" -eq 1 ]; then
      fail "${exp_gen##*/} exists but the case is marked ${name}.nogen"
    elif [ "${#generated[@]}" -eq 0 ]; then
      fail "no file was created in $gendir/"
    elif [ "${#generated[@]}" -eq 1 ]; then
      compare "generated file" "$exp_gen" "$run/${generated[0]}" "${generated[0]}"
    fi
  fi
  if [ "$checked" -eq 0 ]; then
    fail "no expectations: add $name.out (and .lst, .$genext) or run with UPDATE=1"
  fi
fi

if [ "$failures" -ne 0 ]; then
  if [ "$run_ok" -eq 0 ] && [ -s "$work/stdout" ]; then
    echo "--- standard output of the run:"
    cat -- "$work/stdout"
    echo
  fi
  exit 1
fi
echo "ok $test_name"
