#!/usr/bin/env bash
# End-to-end checks of a compiler's command line and of the files of a run,
# or of the greeting program.
#
#   driver_test.sh compiler BIN     BIN is tolvar or brenic
#   driver_test.sh greeting BIN     BIN is test
#
# Each case runs BIN in a fresh folder and checks its exit status, its exact
# standard output, that standard error stays empty, and the exact set of files
# the folder holds afterwards.
set -euo pipefail
. "$(dirname -- "${BASH_SOURCE[0]}")/common.sh"

USAGE="compiler|greeting BIN"

[ $# -eq 2 ] || usage
mode=$1
case $mode in compiler | greeting) ;; *) usage ;; esac
bin=$(program "$2")
prog=${bin##*/}

top=$(mktemp -d)
trap 'rm -rf -- "$top"' EXIT

passed=0
failed=0
case_name=
case_errors=0
dir=
out=
err=
status=0

# begin NAME: start a case in the fresh folder $dir.
begin() {
  case_name=$1
  case_errors=0
  mkdir -- "$top/$1"
  dir=$top/$1/run
  out=$top/$1/stdout
  err=$top/$1/stderr
  mkdir -- "$dir"
}

bad() {
  echo "FAIL $prog: $case_name: $*"
  case_errors=$((case_errors + 1))
}

finish() {
  if [ "$case_errors" -eq 0 ]; then
    echo "ok   $prog: $case_name"
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
}

# run ARG...: run the program in $dir; standard output to $out, standard
# error to $err, exit status to $status.
run() {
  status=0
  (cd -- "$dir" && exec "$bin" "$@") <"/dev/null" >"$out" 2>"$err" || status=$?
}

expect_status() {
  [ "$status" -eq "$1" ] || bad "exit status $status, expected $1"
}

expect_no_stderr() {
  if [ -s "$err" ]; then
    bad "unexpected output on standard error:"
    cat -- "$err"
  fi
}

# expect_stdout_file FILE: standard output equals FILE byte for byte.
expect_stdout_file() {
  if ! cmp -s -- "$1" "$out"; then
    bad "standard output differs"
    diff -u --text --label expected --label actual -- "$1" "$out" || true
  fi
}

# expect_stdout TEXT: standard output is exactly TEXT (printf %b escapes).
expect_stdout() {
  printf '%b' "$1" >"$top/$case_name/expected"
  expect_stdout_file "$top/$case_name/expected"
}

# expect_files PATH...: $dir holds exactly these entries (folders included).
expect_files() {
  local want have
  want=$(printf '%s\n' "$@" | LC_ALL=C sort)
  have=$(cd -- "$dir" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)
  if [ "$want" != "$have" ]; then
    bad "files after the run differ"
    diff -u --label expected --label actual <(printf '%s\n' "$want") <(printf '%s\n' "$have") || true
  fi
}

# A small module with one syntax error on its first line, so that its listing
# holds a marker line as well as numbered lines.
source_text='MODULE M\nEND M.\n'

# reference NAME: compile the source normally under a plain name and keep its
# standard output and listing as $top/NAME.out and $top/NAME.lst; the other
# cases are compared with it.
reference() {
  local d=$top/$1.ref
  mkdir -- "$d"
  printf '%b' "$source_text" >"$d/x.mod"
  local st=0
  (cd -- "$d" && exec "$bin" x.mod) <"/dev/null" >"$top/$1.out" 2>/dev/null || st=$?
  local verdict
  verdict=$(tail -c 16 -- "$top/$1.out")
  if [ "$st" -ne 0 ] || [ ! -s "$d/x.LST" ] \
    || { [ "$verdict" != "Parsed correctly" ] && [ "$verdict" != "Incorrect source" ]; }; then
    echo "FAIL $prog: the reference run of x.mod failed (status $st; needs a listing" \
      "and a verdict at the end of standard output)"
    failed=$((failed + 1))
    return 1
  fi
  cp -- "$d/x.LST" "$top/$1.lst"
}

# listing_on_stdout REF: the standard output expected when the listing file
# cannot be opened: the message, then the normal standard output with the
# listing placed before the closing verdict ("Parsed correctly" or
# "Incorrect source", both 16 characters, no line end).
listing_on_stdout() {
  local f=$top/$1.tostdout
  {
    printf 'Could not open listing file\n'
    head -c -16 -- "$top/$1.out"
    cat -- "$top/$1.lst"
    tail -c 16 -- "$top/$1.out"
  } >"$f"
  echo "$f"
}

compiler_cases() {
  local ref_ok=1
  reference plain || ref_ok=0

  begin "no argument"
  run
  expect_status 255
  expect_stdout 'No input file specified'
  expect_no_stderr
  expect_files
  finish

  begin "empty argument"
  run ""
  expect_status 255
  expect_stdout 'No input file specified'
  expect_no_stderr
  expect_files
  finish

  begin "source cannot be opened"
  run missing.mod
  expect_status 255
  expect_stdout 'Could not open input file\n'
  expect_no_stderr
  expect_files
  finish

  begin "source is a folder"
  mkdir "$dir/sub.mod"
  run sub.mod
  expect_status 255
  expect_stdout 'Could not open input file\n'
  expect_no_stderr
  expect_files sub.mod
  finish

  [ "$ref_ok" -eq 1 ] || return 0
  local tostdout
  tostdout=$(listing_on_stdout plain)

  begin "plain run"
  printf '%b' "$source_text" >"$dir/x.mod"
  run x.mod
  expect_status 0
  expect_stdout_file "$top/plain.out"
  expect_no_stderr
  expect_files x.mod x.LST
  head -c 8 -- "$out" | cmp -s - <(printf 'Parsing\n') || bad "standard output does not start with Parsing"
  finish

  begin "listing location is a folder"
  printf '%b' "$source_text" >"$dir/x.mod"
  mkdir -- "$dir/x.LST"
  run x.mod
  expect_status 0
  expect_stdout_file "$tostdout"
  expect_no_stderr
  expect_files x.mod x.LST
  [ -d "$dir/x.LST" ] || bad "x.LST is no longer a folder"
  finish

  begin "blank inside the argument"
  printf '%b' "$source_text" >"$dir/x.mod"
  run "x.mod trailing"
  expect_status 0
  expect_stdout_file "$top/plain.out"
  expect_no_stderr
  expect_files x.mod x.LST
  cmp -s -- "$top/plain.lst" "$dir/x.LST" || bad "listing differs from the plain run's"
  finish

  begin "further arguments ignored"
  printf '%b' "$source_text" >"$dir/x.mod"
  printf 'MODULE Y; END Y.\n' >"$dir/y.mod"
  run x.mod y.mod --help
  expect_status 0
  expect_stdout_file "$top/plain.out"
  expect_no_stderr
  expect_files x.mod y.mod x.LST
  cmp -s -- "$top/plain.lst" "$dir/x.LST" || bad "listing differs from the plain run's"
  finish

  begin "dot in the folder part only"
  mkdir -- "$dir/lib.d"
  printf '%b' "$source_text" >"$dir/lib.d/prog"
  run lib.d/prog
  expect_status 0
  expect_stdout_file "$top/plain.out"
  expect_no_stderr
  expect_files lib.d lib.d/prog lib.d/prog.LST
  cmp -s -- "$top/plain.lst" "$dir/lib.d/prog.LST" || bad "listing differs from the plain run's"
  finish

  # Names of 255 and 256 characters: the folder "src/" and a file part
  # without a dot. 255: the listing name gets the dot and nothing more.
  # 256: the listing name would be the source name itself.
  local f255 f256
  f255=src/$(head -c 251 /dev/zero | tr '\0' a)
  f256=src/$(head -c 252 /dev/zero | tr '\0' b)

  begin "source name of 255 characters"
  mkdir -- "$dir/src"
  printf '%b' "$source_text" >"$dir/$f255"
  run "$f255"
  expect_status 0
  expect_stdout_file "$top/plain.out"
  expect_no_stderr
  expect_files src "$f255" "$f255."
  [ -f "$dir/$f255." ] && ! cmp -s -- "$top/plain.lst" "$dir/$f255." \
    && bad "listing differs from the plain run's"
  finish

  begin "listing name equal to the source name"
  mkdir -- "$dir/src"
  printf '%b' "$source_text" >"$dir/$f256"
  run "$f256"
  expect_status 0
  expect_stdout_file "$tostdout"
  expect_no_stderr
  expect_files src "$f256"
  printf '%b' "$source_text" | cmp -s - "$dir/$f256" || bad "the source was changed"
  finish

  # A name longer than the name buffer is never cut to the file that its
  # first characters name: it cannot be opened.
  begin "source name of 257 characters"
  mkdir -- "$dir/src"
  printf '%b' "$source_text" >"$dir/$f256"
  run "${f256}x"
  expect_status 255
  expect_stdout "Could not open input file\n"
  expect_no_stderr
  expect_files src "$f256"
  finish

  # A listing name that leads to the source itself, through a symbolic or a
  # hard link, is refused like one equal to the source name.
  local link
  for link in symbolic hard; do
    begin "listing name $link-linked to the source"
    printf '%b' "$source_text" >"$dir/x.mod"
    if [ "$link" = symbolic ]; then ln -s x.mod "$dir/x.LST"; else ln "$dir/x.mod" "$dir/x.LST"; fi
    run x.mod
    expect_status 0
    expect_stdout_file "$tostdout"
    expect_no_stderr
    expect_files x.mod x.LST
    printf '%b' "$source_text" | cmp -s - "$dir/x.mod" || bad "the source was changed"
    finish
  done

  # The source may hold 32 blocks of 16384 bytes: 524288 bytes are compiled,
  # one more is refused before anything is written. The filler is a comment.
  local limit=524288
  begin "source of exactly $limit bytes"
  big_source "$dir/x.mod" "$limit"
  run x.mod
  expect_status 0
  expect_no_stderr
  expect_files x.mod x.LST
  head -c 8 -- "$out" | cmp -s - <(printf 'Parsing\n') || bad "standard output does not start with Parsing"
  [ "$(tail -c 16 -- "$out")" = "Parsed correctly" ] || bad "the module was not parsed correctly"
  finish

  begin "source of $((limit + 1)) bytes"
  mkdir -- "$dir/gen" "$dir/gen_qbe"
  big_source "$dir/x.mod" $((limit + 1))
  cp -- "$dir/x.mod" "$top/big.mod"
  run x.mod
  expect_status 255
  expect_stdout 'Source file too large\n'
  expect_no_stderr
  expect_files gen gen_qbe x.mod
  cmp -s -- "$top/big.mod" "$dir/x.mod" || bad "the source was changed"
  finish
}

# big_source FILE SIZE: a correct module of exactly SIZE bytes, nearly all of
# it one comment of short lines.
big_source() {
  local head=$'MODULE M;\n(*\n' tail=$'*)\nEND M.\n'
  {
    printf '%s' "$head"
    head -c $(($2 - ${#head} - ${#tail})) < <(yes 'filler text inside a comment')
    printf '%s' "$tail"
  } >"$1"
  local size
  size=$(stat -c %s -- "$1")
  [ "$size" -eq "$2" ] || { echo "big_source made $size bytes, not $2" >&2; exit 2; }
}

greeting_cases() {
  begin "greeting"
  run
  expect_status 0
  expect_stdout 'Bonjour'
  expect_no_stderr
  expect_files
  finish

  begin "greeting ignores its arguments"
  run x.mod --help "two words"
  expect_status 0
  expect_stdout 'Bonjour'
  expect_no_stderr
  expect_files
  finish
}

if [ "$mode" = compiler ]; then
  compiler_cases
else
  greeting_cases
fi

echo "$prog: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
