#!/usr/bin/env bash
# tolvar-cc run by the real programs through the real QBE and cc: one table of
# cases, each in a fresh folder with a temporary folder of its own ($TMPDIR),
# which must be empty again after the run whatever the outcome.
#
#   cc_test.sh TOLVAR_CC TOLVAR KIT_ROOT
#
# QBE is found as the other tests find it (find_qbe); without it the rows that
# need it are skipped with a note.
set -euo pipefail
. "$(dirname -- "${BASH_SOURCE[0]}")/common.sh"

USAGE="TOLVAR_CC TOLVAR KIT_ROOT"
[ $# -eq 3 ] || usage
tcc=$(program "$1")
tolvar=$(program "$2")
root=$(cd "$3" && pwd)
qbe=$(find_qbe)
subject=tolvar-cc
work_folder

# case NAME: a fresh folder $dir (the current folder) with its own TMPDIR.
case_dir() {
  dir=$work/$1
  mkdir -p "$dir/tmp"
  cd "$dir"
}
# run ARGS...: tolvar-cc with stdout, stderr and status in out, err, status.
run() {
  status=0
  TMPDIR=$dir/tmp QBE=${QBE_FOR_RUN-$qbe} "$tcc" "$@" >out 2>err || status=$?
}
expect_status() {
  [ "$status" -eq "$1" ] || { fail "$name: status $status, expected $1"; cat err; }
}
# nothing_left FILE...: the folder holds exactly these files (besides out,
# err and the empty tmp/).
nothing_left() {
  local have want
  [ -z "$(ls -A tmp)" ] || fail "$name: the temporary folder keeps $(ls -A tmp)"
  have=$(ls -A | { grep -v -x -e out -e err -e tmp || true; } | sort | tr '\n' ' ')
  want=$( [ $# -eq 0 ] || printf '%s\n' "$@" | sort | tr '\n' ' ')
  [ "$have" = "$want" ] || fail "$name: the folder holds '$have', expected '$want'"
}
# tool NAME STATUS: a stand-in tool that writes a message and fails.
tool() {
  printf '#!/bin/sh\necho "%s: cannot do this" >&2\nexit %s\n' "$1" "$2" >"$work/$1"
  chmod +x "$work/$1"
}

# Every example becomes a program; those tolvar compiles (all but the
# whole-language ones, second line "(* language: whole *)") also give
# tolvar's IL with -S.
program_examples=("$root"/examples/*.mod)
examples=()
for ex in "${program_examples[@]}"; do
  [ "$(sed -n 2p -- "$ex")" = '(* language: whole *)' ] || examples+=("$ex")
done

# ---- rows that need no QBE ----

name=il_of_every_example   # -S writes tolvar's IL byte for byte, named after the module
for ex in "${examples[@]}"; do
  case_dir "il.${ex##*/}"
  cp "$ex" .
  mkdir gen_qbe
  "$tolvar" "${ex##*/}" >/dev/null
  il=$(ls gen_qbe)
  run -S "${ex##*/}"
  expect_status 0
  cmp -s "$il" "gen_qbe/$il" || fail "$name: ${ex##*/}: the IL differs from tolvar's"
  rm -r gen_qbe
  base=${ex##*/}
  nothing_left "$base" "$il" "${base%.mod}.LST"
done

name=S_with_o
case_dir "$name"
cp "$root/examples/gcd.mod" .
run -S -o gcd.il gcd.mod
expect_status 0
grep -q '^export function w \$main' gcd.il || fail "$name: gcd.il holds no \$main"
nothing_left gcd.mod gcd.il

name=syntax_only
case_dir "$name"
cp "$root/examples/gcd.mod" .
run -fsyntax-only gcd.mod
expect_status 0
[ ! -s err ] && [ ! -s out ] || fail "$name: output on a module without errors"
nothing_left gcd.mod

# Errors: the exact standard error, status 1, no program, nothing left.
for stem in bad enriched; do
  name=errors_$stem
  case_dir "$name"
  src=$root/tests/cc/$stem.mod
  [ "$stem" = bad ] && src=$root/examples/errors/bad.mod
  cp "$src" .
  for args in "" "-fsyntax-only" "-S" "--run"; do
    # shellcheck disable=SC2086
    run $args "$stem.mod"
    expect_status 1
    diff -u "$root/tests/cc/$stem.err" err || fail "$name $args: standard error differs"
    [ ! -s out ] || fail "$name $args: standard output is not empty"
    nothing_left "$stem.mod"
  done
done

# At most 20 errors by default, -fmax-errors=N for N, 0 for all, then one
# line with the number of the others; a line of thousands of bytes is quoted
# only around its caret, so that no line of the report is long.
name=bounded_errors
case_dir "$name"
{
  printf 'MODULE M;\nVAR i: INTEGER;\nBEGIN\n'
  for k in $(seq 24); do printf '  i := TRUE;\n'; done
  printf '  i := 0; '
  for k in $(seq 400); do printf 'i := i + 1; '; done
  printf 'i := TRUE\nEND M.\n'
} >m.mod
for row in "|20|5" "-fmax-errors=3|3|22" "-fmax-errors=0|25|0" "-fmax-errors=25|25|0" "-fmax-errors=24|24|1"; do
  IFS='|' read -r opt shown more <<<"$row"
  # shellcheck disable=SC2086
  run -fsyntax-only $opt m.mod
  expect_status 1
  [ "$(grep -c ': error: ' err)" -eq "$shown" ] || fail "$name $opt: $(grep -c ': error: ' err) errors shown, expected $shown"
  if [ "$more" -eq 0 ]; then
    ! grep -q 'not shown' err || fail "$name $opt: a count of errors not shown"
  else
    [ "$(grep -c . err)" -eq $((3 * shown + 2)) ] && \
      grep -qx "tolvar-cc: note: $more more errors\? not shown (-fmax-errors=0 shows all)" err ||
      { fail "$name $opt: no line with the $more errors not shown"; tail -n 3 err; }
  fi
  tail -n 1 err | grep -qx '25 errors generated.' || fail "$name $opt: $(tail -n 1 err)"
done
run -fsyntax-only -fmax-errors=0 m.mod
awk 'length > 210 { bad = 1 } END { exit bad }' err || fail "$name: a line of the report is longer than its window"
# The last error's line: cut at its start, the caret under the second TRUE.
want=$(printf '...%si := TRUE' "$(printf 'i := i + 1; %.0s' $(seq 400) | tail -c 191)")
tail -n 3 err | head -n 1 | grep -qxF -- "$want" || { fail "$name: the long line's window"; tail -n 3 err; }
[ "$(tail -n 2 err | head -n 1)" = "$(printf '%*s^' 199 '')" ] || fail "$name: the caret in the window"
# A string that runs over a line end is quoted in the message up to it.
printf "MODULE S;\nVAR c: ARRAY [0..1] OF CHAR;\nBEGIN\n  c := 'ab\ncd'\nEND S.\n" >s.mod
run -fsyntax-only s.mod
expect_status 1
[ "$(head -n 1 err)" = "s.mod:4:8: error: string longer than the array: 'ab..." ] &&
  [ "$(sed -n 2p err)" = "  c := 'ab" ] || { fail "$name: a message spans lines"; cat err; }
rm s.mod
for bad in -fmax-errors= -fmax-errors=x -fmax-errors=-1 -fmax-errors=10000000000; do
  run -fsyntax-only "$bad" m.mod
  expect_status 1
  grep -q "^tolvar-cc: error: '$bad': N must be" err || fail "$name $bad: $(cat err)"
done
nothing_left m.mod

# Messages that name the mistake: one row per case, NAME|SOURCE|MESSAGES,
# the source as printf's %b reads it, the messages being the lines of
# standard error that start with the file's name, and the count, "\n" between.
message_rows=(
"constant_target|MODULE M;\nCONST N = 5;\nBEGIN\n  N := 6\nEND M.\n|m.mod:4:3: error: cannot assign to constant 'N'\n1 error generated."
"type_target|MODULE M;\nTYPE T = INTEGER;\nBEGIN\n  T := 6\nEND M.\n|m.mod:4:3: error: cannot assign to type 'T'\n1 error generated."
"assignment_types|MODULE M;\nVAR i: INTEGER;\nBEGIN\n  i := 2.5\nEND M.\n|m.mod:4:8: error: incompatible assignment: INTEGER := REAL\n1 error generated."
"operand_types|MODULE M;\nVAR i: INTEGER; r: REAL; b: BOOLEAN;\nBEGIN\n  r := i + r;\n  i := i DIV 2.0;\n  b := b AND i\nEND M.\n|m.mod:4:10: error: incompatible operands: '+' between INTEGER and REAL\nm.mod:5:10: error: incompatible operands: 'DIV' between INTEGER and REAL\nm.mod:6:10: error: boolean operand required: 'AND' between BOOLEAN and INTEGER\n3 errors generated."
"found_types|MODULE M;\nVAR i: INTEGER; r: REAL; a: ARRAY [1..3] OF INTEGER;\nBEGIN\n  WHILE i DO END;\n  IF i = 'a' THEN END;\n  i := a[r];\n  FOR r := 1 TO 3 DO END\nEND M.\n|m.mod:4:9: error: BOOLEAN condition required, found INTEGER\nm.mod:5:8: error: incompatible comparison: '=' between INTEGER and CHAR\nm.mod:6:10: error: array index must be integer, found REAL\nm.mod:7:7: error: FOR needs integer variable and bounds, found REAL\n4 errors generated."
"unclosed_comment|MODULE M;\nVAR i: INTEGER;\nBEGIN\n  i := 1 (* one\nEND M.\n|m.mod:4:10: error: unterminated comment\n1 error generated."
"unclosed_string|MODULE M;\nVAR c: CHAR;\nBEGIN\n  c := 'a;\nEND M.\n|m.mod:4:8: error: missing closing '\n1 error generated."
"past_the_end|MODULE M;\nVAR i: INTEGER;\nBEGIN\n  i := 1\nEND M\n|m.mod:5:6: error: '.' expected\n1 error generated."
"lower_case_body|MODULE M;\nVAR i: INTEGER;\nBEGIN\n  i := 0;\n  while i < 10 do i := i + 1 end\nEND M.\n|m.mod:5:3: error: undeclared identifier 'while'\nm.mod:5:3: note: keywords are upper case: WHILE\n1 error generated."
"lower_case_all|module M;\nvar i: integer;\nbegin\n  i := 1\nend M.\n|m.mod:1:1: error: 'MODULE' expected\nm.mod:1:1: note: keywords are upper case: MODULE\n1 error generated."
"lower_case_begin|MODULE M;\nVAR i: INTEGER;\nbegin\n  i := 1\nEND M.\n|m.mod:4:3: error: ':' expected\nm.mod:3:1: note: keywords are upper case: BEGIN\n1 error generated."
"calls|MODULE M;\nFROM InOut IMPORT WriteString;\nVAR i: INTEGER;\nBEGIN\n  WriteString('hi');\n  WriteLn;\n  INC(i);\n  DEC(i, 2)\nEND M.\n|m.mod:5:3: error: procedures and calls are not part of this language\nm.mod:6:3: error: procedures and calls are not part of this language\nm.mod:7:3: error: procedures and calls are not part of this language\nm.mod:7:3: note: write it as an assignment: i := i + 1\nm.mod:8:3: error: procedures and calls are not part of this language\nm.mod:8:3: note: write it as an assignment: i := i - n\n4 errors generated."
"call_in_expression|MODULE M;\nVAR i: INTEGER;\nBEGIN\n  i := ABS(i) + 1\nEND M.\n|m.mod:4:8: error: procedures and calls are not part of this language\n1 error generated."
"did_you_mean|MODULE M;\nVAR count: INTEGER; x: integer;\nBEGIN\n  Count := 1;\n  coutn := 2;\n  cnt := 3\nEND M.\n|m.mod:2:24: error: undeclared identifier 'integer'\nm.mod:2:24: note: did you mean 'INTEGER'?\nm.mod:4:3: error: undeclared identifier 'Count'\nm.mod:4:3: note: did you mean 'count'?\nm.mod:5:3: error: undeclared identifier 'coutn'\nm.mod:5:3: note: did you mean 'count'?\nm.mod:6:3: error: undeclared identifier 'cnt'\n4 errors generated."
"equal_for_becomes|MODULE M;\nVAR i: INTEGER;\nBEGIN\n  i = 1\nEND M.\n|m.mod:4:5: error: ':=' expected\nm.mod:4:5: note: did you mean ':='?\n1 error generated."
"misspelt_keyword|MODULE M;\nVAR i: INTEGER;\nBEGN\n  i := 1\nEND M.\n|m.mod:4:3: error: ':' expected\nm.mod:3:1: note: did you mean 'BEGIN'?\n1 error generated."
"module_name|MODULE M;\nBEGIN\nEND Main.\n|m.mod:3:5: error: module name mismatch 'Main'\nm.mod:3:5: note: did you mean 'M'?\n1 error generated."
"semicolon_at_line_end|MODULE M;\nVAR i: INTEGER\nBEGIN\n  i := 1\nEND M.\n|m.mod:2:15: error: ';' expected\n1 error generated."
"string_over_line_end|MODULE M;\nVAR c: CHAR;\nBEGIN\n  c := 'x;\n  c := 'y'\nEND M.\n|m.mod:4:8: error: incompatible assignment: CHAR := string\nm.mod:4:8: note: this string runs over a line end: is its closing quote missing?\n1 error generated."
"missing_end|MODULE M;\nVAR i: INTEGER;\nBEGIN\n  WHILE i < 3 DO\n    i := i + 1;\nEND M.\n|m.mod:6:5: error: 'END' expected\n1 error generated."
"duplicate|MODULE M;\nVAR i: INTEGER;\n    i: CHAR;\nBEGIN\nEND M.\n|m.mod:3:5: error: duplicate identifier 'i'\nm.mod:2:5: note: 'i' is declared here first\n1 error generated."
"missing_semicolon|MODULE M;\nVAR i: INTEGER;\nBEGIN\n  REPEAT\n    i := 1\n    i := 2\n  UNTIL i = 2\nEND M.\n|m.mod:6:5: error: 'UNTIL' expected\nm.mod:5:11: note: a ';' is probably missing at the end of this line\n1 error generated."
)
# check_messages PREFIX PATTERN ROW...: each row's source checked alone; the
# lines of standard error that match PATTERN are its messages.
check_messages() {
  local prefix=$1 pattern=$2 row stem source want
  shift 2
  for row in "$@"; do
    IFS='|' read -r stem source want <<<"$row"
    name=$prefix$stem
    case_dir "$name"
    printf '%b' "$source" >m.mod
    run -fsyntax-only m.mod
    expect_status 1
    grep -E "$pattern" err >got || true
    printf '%b\n' "$want" | diff -u - got || fail "$name: the messages differ"
    rm got
    nothing_left m.mod
  done
}
check_messages message_ '^(m\.mod:|[0-9]+ errors? generated)' "${message_rows[@]}"

# Messages compared whole: the quoted line and its caret too.
whole_rows=(
"tab_before_caret|MODULE M;\nVAR i: INTEGER;\nBEGIN\n\ti := TRUE\nEND M.\n|m.mod:4:7: error: incompatible assignment: INTEGER := BOOLEAN\n\ti := TRUE\n\t     ^\n1 error generated."
"cr_line_ends|MODULE M;\rVAR i: INTEGER;\rBEGIN\r  i := TRUE\rEND M.\r|m.mod:4:8: error: incompatible assignment: INTEGER := BOOLEAN\n  i := TRUE\n       ^\n1 error generated."
"no_semicolon_note_within_a_line|MODULE M;\nVAR i: INTEGER;\nBEGIN\n  i := 1 i := 2 END M.\n|m.mod:4:10: error: 'END' expected\n  i := 1 i := 2 END M.\n         ^\n1 error generated."
"unknown_field|MODULE M;\nVAR r: RECORD a: INTEGER END;\nBEGIN\n  r.b := 1\nEND M.\n|m.mod:4:5: error: unknown field 'b'\n  r.b := 1\n    ^\n1 error generated."
)
check_messages whole_message_ '' "${whole_rows[@]}"

# The command line: each case the smallest that shows its fault.
name=command_line
case_dir "$name"
cp "$root/examples/gcd.mod" .
cp gcd.mod ./-
run gcd.mod -o   # the name after -o missing at the end
expect_status 1
grep -qx "tolvar-cc: error: missing file name after '-o'" err || fail "$name: -o at the end: $(cat err)"
for args in "-fsyntax-only -S" "-S -fsyntax-only"; do   # -fsyntax-only wins: nothing written
  # shellcheck disable=SC2086
  run $args gcd.mod
  expect_status 0
  [ ! -s err ] || fail "$name $args: $(cat err)"
done
for args in "--run -o prog" "--run -S" "--run -fsyntax-only" "-o prog --run"; do
  # shellcheck disable=SC2086
  run $args gcd.mod
  expect_status 1
  grep -q "^tolvar-cc: error: --run builds and runs a program" err || fail "$name $args: $(cat err)"
done
run -S -o minus.il -   # a source named "-"
expect_status 0
grep -q '^export function w \$main' minus.il || fail "$name: the source named '-' is not compiled: $(cat err)"
rm minus.il
# An output that leads to the source is refused before any tool runs: with
# no QBE, 1 and not 127.
ln -s gcd.mod link
QBE_FOR_RUN=$work/no-such-qbe run -o link gcd.mod
expect_status 1
grep -qx "link: not written: it is the source file" err || fail "$name: -o link to the source: $(cat err)"
nothing_left gcd.mod - link

name=listing   # --listing writes the listing of tolvar-cc's own errors
case_dir "$name"
cp "$root/examples/errors/bad.mod" .
run --listing -fsyntax-only bad.mod
expect_status 1
diff -u "$root/tests/cc/bad.LST" bad.LST || fail "$name: the listing differs"
nothing_left bad.mod bad.LST

# An output name that is the source or a link to it: refused, source kept.
name=output_is_source
for args in "-o gcd.mod" "-o link" "-S -o link" "-S -o gcd.mod"; do
  case_dir "$name.${args// /_}"
  cp "$root/examples/gcd.mod" .
  ln -s gcd.mod link
  # shellcheck disable=SC2086
  run $args gcd.mod
  expect_status 1
  grep -qx "${args##* }: not written: it is the source file" err || { fail "$name $args: message"; cat err; }
  cmp -s gcd.mod "$root/examples/gcd.mod" || fail "$name $args: the source was changed"
  [ -L link ] || fail "$name $args: the link was replaced"
  nothing_left gcd.mod link
done

# Outputs that lead to a device or a FIFO are written into, never replaced.
name=S_into_stdout   # -S -o a link to /dev/stdout, standard output a pipe
case_dir "$name"
cp "$root/examples/gcd.mod" .
ln -s /dev/stdout link
status=0
set +e
TMPDIR=$dir/tmp "$tcc" -S -o link gcd.mod 2>err | cat >out
status=${PIPESTATUS[0]}
set -e
expect_status 0
mkdir gen_qbe
"$tolvar" gcd.mod >/dev/null
cmp -s out gen_qbe/Gcd.ssa || fail "$name: standard output is not the IL ($(wc -c <out) bytes)"
[ "$(readlink link)" = /dev/stdout ] || fail "$name: the link was replaced"
rm -r gen_qbe gcd.LST
nothing_left gcd.mod link

name=S_into_fifo
case_dir "$name"
cp "$root/examples/gcd.mod" .
mkfifo fifo
timeout 20 cat fifo >"$work/fifo.read" &  # not for ever if the FIFO goes
run -S -o fifo gcd.mod
wait $! || fail "$name: the reader failed"
expect_status 0
[ -p fifo ] || fail "$name: the FIFO was replaced"
head -n 1 "$work/fifo.read" | grep -q '^# QBE IR' || fail "$name: the reader got no IL"
nothing_left gcd.mod fifo

name=missing_qbe
case_dir "$name"
cp "$root/examples/gcd.mod" .
QBE_FOR_RUN=$work/no-such-qbe run gcd.mod
expect_status 127
[ "$(wc -l <err)" -eq 1 ] && grep -q 'release 1.2' err || { fail "$name: not one line naming release 1.2"; cat err; }
nothing_left gcd.mod

name=usage
case_dir "$name"
run
expect_status 1
grep -qx 'tolvar-cc: error: no source file' err || fail "$name: no source: $(cat err)"
run --help
expect_status 0
grep -q '^usage: tolvar-cc' out || fail "$name: --help"
run --version
grep -qx 'tolvar-cc (tolvar kit) [0-9.]*' out || fail "$name: --version: $(cat out)"

# ---- limits, odd names and failures to start ----

# A sanitizer build reserves terabytes of address space and takes more stack.
sanitized=false
grep -aq -e __asan_init -e __ubsan_handle -- "$tcc" && sanitized=true

name=stack_16k   # nothing large on the process's own stack; a fixed, small environment
if $sanitized; then
  echo "note: $name skipped: a sanitizer build"
else
  case_dir "$name"
  cp "$root/examples/gcd.mod" "$root/examples/errors/bad.mod" .
  status=0
  env -i PATH=/usr/bin:/bin TMPDIR="$dir/tmp" bash -c 'ulimit -s 16 && exec "$0" -S -o gcd.il gcd.mod' "$tcc" \
    >out 2>err || status=$?
  expect_status 0
  grep -q '^export function w \$main' gcd.il || fail "$name: gcd.il holds no \$main"
  env -i PATH=/usr/bin:/bin TMPDIR="$dir/tmp" bash -c 'ulimit -s 16 && exec "$0" -fsyntax-only bad.mod' "$tcc" \
    >out 2>err || status=$?
  expect_status 1
  diff -u "$root/tests/cc/bad.err" err || fail "$name: the errors differ"
  nothing_left gcd.mod gcd.il bad.mod
fi

name=out_of_memory   # refused memory: the kit's message, nothing left
if $sanitized; then
  echo "note: $name skipped: a sanitizer build"
else
  case_dir "$name"
  { printf 'MODULE M;\nVAR i: INTEGER;\nBEGIN\n  i := '; printf '(%.0s' $(seq 8000); printf 1
    printf ')%.0s' $(seq 8000); printf '\nEND M.\n'; } >m.mod
  status=0
  (ulimit -v 12000 && TMPDIR=$dir/tmp exec "$tcc" -fsyntax-only m.mod) >out 2>err || status=$?
  expect_status 1
  [ "$(cat err)" = "tolvar-cc: run-time error: out of memory" ] || { fail "$name: $(head -c 300 err)"; }
  nothing_left m.mod
fi

# --help, --version and -v into a full device: status 1.
name=full_device
case_dir "$name"
cp "$root/examples/gcd.mod" .
for opt in --help --version; do
  status=0
  TMPDIR=$dir/tmp "$tcc" "$opt" >/dev/full 2>err || status=$?
  expect_status 1
  grep -qx 'tolvar-cc: error: standard output: No space left on device' err || fail "$name $opt: $(cat err)"
done
status=0
TMPDIR=$dir/tmp QBE=$work/no-such-qbe "$tcc" -v gcd.mod 2>/dev/full || status=$?
expect_status 1   # not 127: the command was never shown, so never run
nothing_left gcd.mod

# A tool that cannot be started: 127 only when its name leads to no file,
# 126 when the file cannot be run, each with the reason.
name=tool_not_started
case_dir "$name"
cp "$root/examples/gcd.mod" .
mkdir folder
printf '#!/no/such/interpreter\n' >script
chmod +x script
printf 'echo\n' >plain
for row in "$work/no-such-qbe|127|not found .*: No such file or directory" \
           "$dir/folder|126|cannot be run: Permission denied" \
           "$dir/plain|126|cannot be run: Permission denied" \
           "$dir/script|126|cannot be run: its interpreter or loader is missing" \
           "$dir/plain/qbe|127|not found .*: Not a directory"; do
  IFS='|' read -r tool want message <<<"$row"
  QBE_FOR_RUN=$tool run -o prog gcd.mod
  expect_status "$want"
  [ "$(wc -l <err)" -eq 1 ] && grep -q "^tolvar-cc: error: QBE '$tool' $message" err ||
    { fail "$name $tool: $(cat err)"; }
done
nothing_left gcd.mod folder script plain

# No process left for the tool (ulimit -u 1): 1, not 127. As root the limit
# does not hold, so the run is made as nobody. A sanitizer's leak checker
# cannot start its thread there.
name=no_process_for_the_tool
case_dir "$name"
cp "$root/examples/gcd.mod" .
status=0
if $sanitized; then
  echo "note: $name skipped: a sanitizer build"
elif [ "$(id -u)" -ne 0 ]; then
  (ulimit -u 1 && TMPDIR=$dir/tmp QBE=/bin/true exec "$tcc" -o prog gcd.mod) >out 2>err || status=$?
elif command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  chmod 755 "$work"
  chmod 777 "$dir" "$dir/tmp"
  setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env TMPDIR="$dir/tmp" QBE=/bin/true \
    bash -c 'ulimit -u 1 && exec "$0" -o prog gcd.mod' "$tcc" >out 2>err || status=$?
else
  echo "note: $name skipped: no setpriv or no user nobody to run as"
  status=skip
fi
if [ "$status" != skip ] && ! $sanitized; then
  expect_status 1
  grep -qx "tolvar-cc: error: QBE '/bin/true' could not be started: Resource temporarily unavailable" err ||
    fail "$name: $(cat err)"
fi
nothing_left gcd.mod

# Names as long as the system takes them (over the 256 bytes a compiler's
# name holds): the source, its listing, the IL and the program.
name=long_names
case_dir "$name"
long=$(printf 'd%.0s' $(seq 200))/$(printf 'e%.0s' $(seq 200))
mkdir -p "$long/tmp"
cp "$root/examples/errors/bad.mod" "$root/examples/gcd.mod" "$long/"
ln -s gcd.mod "$long/link"
run --listing -fsyntax-only "$long/bad.mod"
expect_status 1
sed "s|^bad.mod:|$long/bad.mod:|" "$root/tests/cc/bad.err" | diff -u - err || fail "$name: the errors differ"
cmp -s "$root/tests/cc/bad.LST" "$long/bad.LST" || fail "$name: the listing differs"
run -S -o "$long/gcd.il" "$long/gcd.mod"
expect_status 0
grep -q '^export function w \$main' "$long/gcd.il" || fail "$name: no IL at the long name"
QBE_FOR_RUN=$work/no-such-qbe run -o "$long/link" "$long/gcd.mod"
expect_status 1   # refused before any tool runs
grep -qx "$long/link: not written: it is the source file" err || fail "$name: the link to the source: $(cat err)"
[ -L "$long/link" ] || fail "$name: the link to the source was replaced"
run -S -o "$long/no-such-folder/gcd.il" "$long/gcd.mod"
expect_status 1
grep -qx "$long/no-such-folder/gcd.il: No such file or directory" err || fail "$name: a missing folder: $(cat err)"
if [ -n "$qbe" ]; then
  run -o "$long/prog" "$long/gcd.mod"
  expect_status 0
  s=0; "$long/prog" || s=$?
  [ "$s" -eq 21 ] || fail "$name: the program at the long name exits $s"
fi
rm -r "${long%%/*}"
nothing_left

# ---- signals ----

ending=(HUP INT QUIT TERM USR1 USR2 ALRM VTALRM PROF XCPU XFSZ)
# until COMMAND...: waits up to 10 s for the command to succeed.
until_true() {
  local k
  for k in $(seq 1000); do "$@" && return 0; sleep 0.01; done
  return 1
}
gone() { ! kill -0 "$1" 2>/dev/null || grep -q '^State:.*zombie' "/proc/$1/status" 2>/dev/null; }
blocked_on_fifo() { grep -q wait_for_partner "/proc/$1/wchan" 2>/dev/null; }
# held_tool FILE: a stand-in tool that makes the output it is asked for (its
# "-o OUT"), notes its process, a process it leaves running and the signals
# it ignores, then waits for that process.
held_tool() {
  cat >"$1" <<EOF
#!/bin/sh
[ "\$1" = -o ] && : >"\$2"
sleep 600 &
echo \$! >"$1.left"
grep '^SigIgn' /proc/self/status >"$1.ign"
echo \$\$ >"$1.pid"
wait
EOF
  chmod +x "$1"
}
# reaped CMD...: starts CMD in the background through a parent that writes
# its process id to how.pid and, once it ended, "exit N" or "signal N" to how
# (a shell's status cannot tell a death by a signal from an exit with 128 + N).
# pid := CMD's process, reaper := the parent's. No signal is ignored in CMD
# (a command started with & gets SIGINT and SIGQUIT ignored).
reaped() {
  rm -f how how.pid
  env --default-signal perl -e 'my $p = fork; if (!$p) { exec @ARGV or exit 127 }
    open(my $h, ">", "how.pid.new"); print $h "$p\n"; close $h; rename "how.pid.new", "how.pid"; waitpid($p, 0);
    open($h, ">", "how.new"); print $h (($? & 127) ? "signal " . ($? & 127) : "exit " . ($? >> 8)), "\n";
    close $h; rename "how.new", "how"' "$@" &
  reaper=$!
  until_true test -s how.pid || fail "$name: never started"
  pid=$(cat how.pid)
}
# killed_by SIG: the run at pid ended by SIG itself (not an exit with 128 + SIG).
killed_by() {
  local code
  until_true gone "$pid" || { fail "$name SIG$1: the run does not end"; kill -s KILL "$pid"; }
  wait "$reaper" || true
  code=$(kill -l "$1")
  [ "$(cat how)" = "signal $code" ] || fail "$name SIG$1: $(cat how), expected signal $code"
  rm -f how how.pid
}

# While the source is read (a FIFO nobody writes holds the run there), while
# QBE runs and while the C compiler runs: every ending signal removes the
# private folder, ends the tool and what it left running, and ends the run
# by that signal.
name=signal
case_dir "$name"
cp "$root/examples/gcd.mod" .
held_tool "$dir/held"
printf '#!/bin/sh\n: >"$2"\n' >"$dir/quick"
chmod +x "$dir/quick"
for sig in "${ending[@]}"; do
  for phase in source qbe cc; do
    rm -f held.*
    rm -f fifo.mod && mkfifo fifo.mod
    case $phase in
      source) TMPDIR=$dir/tmp QBE=$work/no-such-qbe reaped "$tcc" fifo.mod >out 2>err ;;
      qbe) TMPDIR=$dir/tmp QBE=$dir/held reaped "$tcc" -o prog gcd.mod >out 2>err ;;
      cc) TMPDIR=$dir/tmp QBE=$dir/quick CC=$dir/held reaped "$tcc" -o prog gcd.mod >out 2>err ;;
    esac
    if [ "$phase" = source ]; then
      until_true blocked_on_fifo "$pid" || fail "$name $phase: never waits for the FIFO"
    else
      until_true test -s held.pid || fail "$name $phase: the tool never started"
    fi
    kill -s "$sig" "$pid"
    killed_by "$sig"
    if [ "$phase" != source ]; then
      gone "$(cat held.pid)" || fail "$name SIG$sig $phase: the tool outlives the run"
      gone "$(cat held.left)" || fail "$name SIG$sig $phase: what the tool left running outlives the run"
      kill "$(cat held.pid)" "$(cat held.left)" 2>/dev/null || true
    fi
    [ ! -s err ] || fail "$name SIG$sig $phase: says $(head -n 2 err)"
    rm -f held.* fifo.mod
    nothing_left gcd.mod held quick
  done
done

# A signal the run was started to ignore (nohup, "cmd &" in a script) stays
# ignored: the run goes on, and the tools are started ignoring it too.
name=ignored_signals
case_dir "$name"
cp "$root/examples/gcd.mod" .
held_tool "$dir/held"
env --default-signal --ignore-signal=HUP,TERM,USR1 TMPDIR="$dir/tmp" QBE="$dir/held" "$tcc" -o prog gcd.mod \
  >out 2>err &
pid=$!
until_true test -s held.pid || fail "$name: the tool never started"
kill -s HUP "$pid"; kill -s TERM "$pid"; kill -s USR1 "$pid"
sleep 0.1
kill -0 "$pid" 2>/dev/null || fail "$name: an ignored signal ended the run"
# HUP, TERM and USR1 are bits 1, 15 and 10 of the mask
ign=$((16#$(awk '{ print $2 }' held.ign)))
for bit in 1 15 10; do
  [ $(((ign >> (bit - 1)) & 1)) -eq 1 ] || fail "$name: signal $bit is not ignored in the tool ($(cat held.ign))"
done
kill -s INT "$pid"
s=0; wait "$pid" || s=$?
[ "$s" -eq $((128 + $(kill -l INT))) ] || fail "$name: status $s after SIGINT"
rm -f held.*
nothing_left gcd.mod held

# What a run killed by SIGKILL left: its private folder, older than a minute
# and held by no run, is removed by the next run; nothing else is.
name=stale_folders
case_dir "$name"
cp "$root/examples/gcd.mod" .
mkdir tmp/tolvar-cc.OLD123 tmp/tolvar-cc.NEW123 tmp/tolvar-cc.HELD12 tmp/other.OLD123 tmp/tolvar-cc.OLD1234
mkdir -p tmp/tolvar-cc.OLD123/sub/deeper
touch tmp/tolvar-cc.OLD123/M.ssa tmp/tolvar-cc.OLD123/sub/deeper/ccAbc.o
touch -d '2 minutes ago' tmp/tolvar-cc.OLD123 tmp/tolvar-cc.HELD12 tmp/other.OLD123 tmp/tolvar-cc.OLD1234
flock tmp/tolvar-cc.HELD12 sleep 30 &
holder=$!
until_true test -n "$(cat /proc/$holder/task/*/children 2>/dev/null)" || true
run -S -o gcd.il gcd.mod
expect_status 0
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
[ "$(ls tmp | tr '\n' ' ')" = "other.OLD123 tolvar-cc.HELD12 tolvar-cc.NEW123 tolvar-cc.OLD1234 " ] ||
  fail "$name: tmp holds $(ls tmp | tr '\n' ' ')"
rm -r tmp/*
nothing_left gcd.mod gcd.il

# What the tools say about files in the private folder names the source (the
# folder is gone once the run ends; its lines are not the source's).
name=tool_messages
case_dir "$name"
cp "$root/examples/gcd.mod" .
printf '#!/bin/sh\n: >"$2"\n' >"$dir/quick"
# shellcheck disable=SC2016
printf '#!/bin/sh\necho "$3: Assembler messages:" >&2\necho "$3:12: Warning: value shortened" >&2\necho "ld: ${2}.o: in (${3})" >&2\nexit 1\n' >"$dir/says"
chmod +x "$dir/quick" "$dir/says"
QBE_FOR_RUN=$dir/quick CC=$dir/says run -o prog gcd.mod
expect_status 1
printf '%s\n' "gcd.mod: Assembler messages:" "gcd.mod: Warning: value shortened" "ld: gcd.mod: in (gcd.mod)" \
  "tolvar-cc: error: the C compiler '$dir/says' failed with exit status 1" | diff -u - err ||
  fail "$name: the tool's lines name the private folder"
nothing_left gcd.mod quick says

# ---- rows that need QBE ----

if [ -z "$qbe" ]; then
  echo "note: no QBE found (\$QBE, qbe on PATH, ../shared/tools/qbe): the program rows are skipped"
else
  # Every example to a program and --run, each with its stated status.
  for ex in "${program_examples[@]}"; do
    name=program_${ex##*/}
    case_dir "$name"
    cp "$ex" .
    want=$(sed -n '1s/^(\* exit: \([0-9]*\) \*)$/\1/p' "$ex")
    run -o prog "${ex##*/}"
    expect_status 0
    got=0
    ./prog || got=$?
    [ "$got" = "$want" ] || fail "$name: the program exits $got, expected $want"
    [ -x prog ] && [ ! -L prog ] || fail "$name: prog is not an executable file"
    run --run "${ex##*/}"
    expect_status "$want"
    nothing_left "${ex##*/}" prog
  done

  name=a_out_and_v   # a.out without -o; -v shows both commands
  case_dir "$name"
  cp "$root/examples/gcd.mod" .
  run -v gcd.mod
  expect_status 0
  [ "$(grep -c -e ' -o .*/Gcd\.s .*/Gcd\.ssa$' -e ' -o .*/Gcd .*/Gcd\.s$' err)" -eq 2 ] || { fail "$name: -v"; cat err; }
  s=0; ./a.out || s=$?
  [ "$s" -eq 21 ] || fail "$name: a.out exits $s"
  nothing_left gcd.mod a.out

  name=link_to_third_file   # replaced by the program, the target untouched
  case_dir "$name"
  cp "$root/examples/gcd.mod" .
  echo keep >third
  ln -s third link
  run -o link gcd.mod
  expect_status 0
  [ ! -L link ] && [ -x link ] && [ "$(cat third)" = keep ] || fail "$name: the link's target was touched"
  nothing_left gcd.mod link third

  name=program_into_dev_null   # a link to /dev/null, and a device node of its own as root
  case_dir "$name"
  cp "$root/examples/gcd.mod" .
  ln -s /dev/null null
  run -o null gcd.mod
  expect_status 0
  [ "$(readlink null)" = /dev/null ] || fail "$name: the link was replaced"
  if [ "$(id -u)" -eq 0 ] && mknod mynull c 1 3 2>/dev/null && : >mynull 2>/dev/null; then
    run -o mynull gcd.mod
    expect_status 0
    [ -c mynull ] || fail "$name: the device node was replaced by a file of $(wc -c <mynull) bytes"
    nothing_left gcd.mod null mynull
  else
    echo "note: $name: no device node of its own (needs root)"
    nothing_left gcd.mod null
  fi

  # A failing QBE or C compiler: its message passed on, status 1, no program.
  tool qbe-fails 3
  tool cc-fails 1
  for row in "QBE_FOR_RUN=$work/qbe-fails|qbe-fails: cannot do this|QBE" \
             "CC=$work/cc-fails|cc-fails: cannot do this|the C compiler"; do
    IFS='|' read -r env message what <<<"$row"
    name="failing ${what}"
    case_dir "fails.${env%%=*}"
    cp "$root/examples/gcd.mod" .
    if [ "${env%%=*}" = CC ]; then CC=${env#*=} run -o prog gcd.mod; else QBE_FOR_RUN=${env#*=} run -o prog gcd.mod; fi
    expect_status 1
    grep -qx "$message" err || { fail "$name: the tool's message is not passed on"; cat err; }
    grep -q "^tolvar-cc: error: $what '.*' failed with exit status" err || { fail "$name: no line of its own"; cat err; }
    nothing_left gcd.mod
  done

  name=run_status   # --run passes the program's status on
  case_dir "$name"
  printf 'MODULE M;\nVAR ExitCode: INTEGER;\nBEGIN\n  ExitCode := 300\nEND M.\n' >m.mod
  run --run m.mod
  expect_status 44
  nothing_left m.mod

  name=run_killed   # a program ended by a signal: 128 + its number
  case_dir "$name"
  printf 'MODULE M;\nVAR i, ExitCode: INTEGER;\nBEGIN\n  i := 0;\n  ExitCode := 10 DIV i\nEND M.\n' >m.mod
  run --run m.mod
  expect_status $((128 + $(kill -l FPE)))
  nothing_left m.mod

  # A signal while the program of --run runs: handed on to it, and the run
  # ends by that same signal.
  name=run_signal
  case_dir "$name"
  printf 'MODULE M;\nVAR i: INTEGER;\nBEGIN\n  LOOP i := i + 1 END\nEND M.\n' >m.mod
  TMPDIR=$dir/tmp QBE=$qbe reaped "$tcc" --run m.mod >out 2>err
  until_true test -n "$(cat "/proc/$pid/task/$pid/children" 2>/dev/null)" || fail "$name: the program never ran"
  kill -s TERM "$pid"
  killed_by TERM
  nothing_left m.mod

  # A program that cannot be copied into place: status 1, the reason said.
  name=copy_fails
  case_dir "$name"
  cp "$root/examples/gcd.mod" .
  mkdir small
  if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=4k tmpfs small 2>/dev/null; then
    run -o small/prog gcd.mod
    umount small
    expect_status 1
    grep -qx "small/prog: No space left on device" err || fail "$name: $(cat err)"
  else
    echo "note: $name skipped: a 4 KiB tmpfs needs root"
  fi
  rmdir small
  nothing_left gcd.mod
fi

[ "$failures" -eq 0 ] && echo "tolvar-cc: all rows passed"
exit $((failures > 0))
