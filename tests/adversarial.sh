#!/usr/bin/env bash
# Runs one compiler on one adversarial source, generated here at run time
# within the 512 KiB bound of the source buffer, and checks that the run
# completes as any run must: status 0, nothing on standard error, "Parsing",
# the symbol-table dump and the expected verdict on standard output, a listing
# whose error count matches its marker lines, and the output file.
#
#   adversarial.sh tolvar|brenic COMPILER CASE
#
# The cases (CASES below): nesting, balanced and left open; full tables; an
# error every few tokens, on many lines and on one line; one line of 512 KiB;
# NUL and byte 26 inside; random bytes. A nesting case runs twice: 4000 levels
# deep, which compiles as any run must, and as deep as the text allows, far
# beyond the bound of 10000 levels, which ends the run with status 1 and one
# line naming the source and the line of the nesting, and writes no output.
set -euo pipefail
. "$(dirname -- "${BASH_SOURCE[0]}")/common.sh"

USAGE="tolvar|brenic COMPILER CASE"
[ $# -eq 3 ] || usage
kind=$1
case $kind in
  tolvar) gendir=gen_qbe ext=ssa ;;
  brenic) gendir=gen ext=mod ;;
  *) usage ;;
esac
bin=$(program "$2")
name=$3

ok="Parsed correctly"
bad="Incorrect source"
# case: tolvar's verdict | brenic's verdict | a text the listing must hold
declare -A CASES=(
  [paren_deep]="$ok|$ok|"
  [paren_open]="$bad|$bad|invalid Fact"
  [set_open]="$bad|$bad|"
  [if_deep]="$ok|$ok|"
  [if_open]="$bad|$bad|'END' expected"
  [while_deep]="$ok|$ok|"
  [while_open]="$bad|$bad|'END' expected"
  [case_deep]="$ok|$ok|"
  [case_open]="$bad|$bad|'END' expected"
  [record_deep]="$ok|$ok|"
  [record_open]="$bad|$bad|"
  [pointer_deep]="$ok|$ok|"
  [with_deep]="$bad|$ok|"
  [with_open]="$bad|$bad|"
  [symbols_full]="$ok|$ok|"
  [symbols_over]="$bad|$bad|duplicate identifier"
  [fields_full]="$ok|$ok|"
  [fields_over]="$bad|$bad|duplicate identifier"
  [errors_lines]="$bad|$bad|undeclared identifier"
  [errors_one_line]="$bad|$bad|undeclared identifier"
  [long_line]="$ok|$ok|"
  [nul_inside]="$bad|$bad|'END' expected"
  [sub_inside]="$bad|$bad|'END' expected"
  [nul_after_end]="$ok|$ok|"
  [binary]="$bad|$bad|"
  [binary_after_header]="$bad|$bad|"
)
[ -n "${CASES[$name]+set}" ] || { echo "unknown case '$name'" >&2; exit 2; }
IFS='|' read -r tolvar_verdict brenic_verdict listing_text <<<"${CASES[$name]}"
if [ "$kind" = tolvar ]; then verdict=$tolvar_verdict; else verdict=$brenic_verdict; fi

work_folder
mkdir "$work/gen" "$work/gen_qbe"

# The generator: one source per case, at most 524288 bytes.
generate() {  # UNITS: 0 for as many as the text allows; prints the nesting's line
perl - "$name" "$1" >"$work/s.mod" <<'PERL'
use strict;
use warnings;
my ($case, $units) = @ARGV;
my $MAX = 524288;
binmode STDOUT;
my $head = "MODULE M;\nVAR x, i: INTEGER; b: BOOLEAN;\nBEGIN\n";
my $rhead = "MODULE M;\nTYPE R = RECORD f: INTEGER END;\nVAR r: R;\nBEGIN\n";
my $tail = "\nEND M.\n";
my $line = 0;  # the line of the first unit, for the nesting cases
# As many units as fit between pre and post (or $units of them).
sub fill {
  my ($pre, $unit, $post) = @_;
  my $n = int(($MAX - length($pre) - length($post)) / length($unit));
  $n = $units if $units > 0 && $case =~ /_(deep|open)$/;
  $line = 1 + ($pre =~ tr/\n//);
  return $pre . ($unit x $n) . $post;
}
# As many open and close pairs as fit around mid (or $units of them).
sub nest {
  my ($pre, $open, $mid, $close, $post) = @_;
  my $n = int(($MAX - length($pre) - length($mid) - length($post)) / (length($open) + length($close)));
  $n = $units if $units > 0;
  $line = 1 + ($pre =~ tr/\n//);
  return $pre . ($open x $n) . $mid . ($close x $n) . $post;
}
# Random bytes from a fixed seed (xorshift32), the same on every machine.
sub noise {
  my $n = shift;
  my $x = 2463534242;
  my $s = '';
  for (1 .. $n) {
    $x ^= ($x << 13) & 0xFFFFFFFF;
    $x ^= $x >> 17;
    $x ^= ($x << 5) & 0xFFFFFFFF;
    $s .= chr($x & 0xFF);
  }
  return $s;
}
sub decls {
  my ($n, $fmt) = @_;
  return join('', map { sprintf($fmt, $_) } 1 .. $n);
}
# Predefined names (11) and the module's name leave 244 of the 256 entries.
my %gen = (
  paren_deep => sub { nest("${head}x := ", "(", "1", ")", $tail) },
  paren_open => sub { fill("${head}x := ", "(", "") },
  set_open => sub { fill("${head}x := ", "{", "") },
  if_deep => sub { nest($head, "IF b THEN ", "x := 1", " END", $tail) },
  if_open => sub { fill($head, "IF b THEN ", "") },
  while_deep => sub { nest($head, "WHILE b DO ", "x := 1", " END", $tail) },
  while_open => sub { fill($head, "WHILE b DO ", "") },
  case_deep => sub { nest($head, "CASE i OF 1: ", "x := 1", " END", $tail) },
  case_open => sub { fill($head, "CASE i OF 1: ", "") },
  record_deep => sub { nest("MODULE M;\nTYPE T = ", "RECORD f: ", "INTEGER", " END", ";\nEND M.\n") },
  record_open => sub { fill("MODULE M;\nTYPE T = ", "RECORD f: ", "") },
  pointer_deep => sub { fill("MODULE M;\nTYPE T = ", "POINTER TO ", "INTEGER;\nEND M.\n") },
  with_deep => sub { nest($rhead, "WITH r DO ", "f := 1", " END", $tail) },
  with_open => sub { fill($rhead, "WITH r DO ", "") },
  symbols_full => sub { "MODULE M;\nVAR\n" . decls(244, "  v%d: INTEGER;\n") . "BEGIN\n  v244 := 1\nEND M.\n" },
  symbols_over => sub { "MODULE M;\nVAR\n" . decls(245, "  v%d: INTEGER;\n") . "BEGIN\n  v1 := 1\nEND M.\n" },
  fields_full => sub { "MODULE M;\nTYPE T = RECORD\n" . decls(512, "  f%d: INTEGER;\n") . "END;\nEND M.\n" },
  fields_over => sub { "MODULE M;\nTYPE T = RECORD\n" . decls(513, "  f%d: INTEGER;\n") . "END;\nEND M.\n" },
  errors_lines => sub { fill("MODULE M;\nBEGIN\n", "y := 1;\n", "END M.\n") },
  errors_one_line => sub { fill("MODULE M; BEGIN ", "y;", " END M.") },
  long_line => sub { fill("MODULE M; VAR x: INTEGER; BEGIN ", "x := x + 1; ", "x := 0 END M.") },
  nul_inside => sub { "MODULE M;\nVAR x: INTEGER;\n\0\nBEGIN\n  x := 1\nEND M.\n" },
  sub_inside => sub { "MODULE M;\nVAR x: INTEGER;\n\x1a\nBEGIN\n  x := 1\nEND M.\n" },
  nul_after_end => sub { "MODULE M;\nBEGIN\nEND M.\0\x1a\xff\n" . noise(1000) },
  binary => sub { noise($MAX) },
  binary_after_header => sub { "MODULE M;\n" . noise($MAX - 10) },
);
my $src = $gen{$case}->();
$line = 0 unless $case =~ /_(deep|open)$/;
die "$case: " . length($src) . " bytes\n" if length($src) > $MAX;
print $src;
print STDERR "$line\n";
PERL
}

fail() {
  echo "adversarial.$kind.$name: $*" >&2
  exit 1
}

# A nesting case first goes far beyond the bound.
nest_line=$(generate 0 2>&1)
if [ "$nest_line" -gt 0 ]; then
  status=0
  (cd "$work" && "$bin" s.mod >out.txt 2>err.txt) || status=$?
  [ "$status" -eq 1 ] || fail "beyond the bound: exit status $status"
  want="s.mod:$nest_line: nesting too deep: more than 10000 levels"
  [ "$(cat "$work/err.txt")" = "$want" ] || fail "beyond the bound: standard error '$(head -c 300 "$work/err.txt")', expected '$want'"
  [ "$(cat "$work/out.txt")" = Parsing ] || fail "beyond the bound: standard output '$(head -c 300 "$work/out.txt")'"
  [ -z "$(ls -A "$work/$gendir")" ] && [ ! -e "$work/s.LST" ] || fail "beyond the bound: files were written"
  [ -z "$(find "$work" -name '.*~')" ] || fail "beyond the bound: new files left behind"
  generate 4000 2>/dev/null
fi

status=0
(cd "$work" && "$bin" s.mod >out.txt 2>err.txt) || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ ! -s "$work/err.txt" ] || fail "standard error: $(head -c 500 "$work/err.txt")"
[ "$(head -n 1 "$work/out.txt")" = Parsing ] || fail "standard output does not begin with Parsing"
grep -q -- '^--- Symbol table ---$' "$work/out.txt" || fail "no symbol table dump"
last=$(tail -c "${#verdict}" "$work/out.txt")
[ "$last" = "$verdict" ] || fail "verdict '$(tail -n 1 "$work/out.txt")', expected '$verdict'"

lst=$work/s.LST
[ -f "$lst" ] || fail "no listing"
[ "$(head -n 1 "$lst")" = Listing: ] || fail "the listing does not begin with Listing:"
summary=$(tail -n 3 "$lst" | head -n 1)
count=$(grep -c -a '^\*\*\*\*\*  ' "$lst" || true)
[[ "$summary" =~ ^\ *([0-9]+)\ errors?$ ]] || fail "no error count at the end of the listing: '$summary'"
[ "${BASH_REMATCH[1]}" -eq "$count" ] || fail "the listing counts ${BASH_REMATCH[1]} errors and shows $count"
if [ "$verdict" = "$ok" ]; then
  [ "$count" -eq 0 ] || fail "$count errors listed for a correct source"
else
  [ "$count" -gt 0 ] || fail "no error listed for an incorrect source"
fi
if [ -n "$listing_text" ]; then
  grep -q -a -- "$listing_text" "$lst" || fail "the listing has no '$listing_text'"
fi

# Bounded output: a marker's padding stops at column 1024, and brenic's
# indentation at 256 levels (512 blanks).
longest=$(awk '/^\*\*\*\*\*  / { n = length($0); if (n > m) m = n } END { print m + 0 }' "$lst")
[ "$longest" -le 1100 ] || fail "a marker line of $longest characters"

case $name in
  binary) ;;  # no module name, no output file
  *)
    out=$work/$gendir/M.$ext
    [ -f "$out" ] || fail "no $gendir/M.$ext"
    if [ "$kind" = brenic ]; then
      indent=$(awk '{ match($0, /^ */); if (RLENGTH > m) m = RLENGTH } END { print m + 0 }' "$out")
      [ "$indent" -le 512 ] || fail "an indentation of $indent blanks in gen/M.mod"
    fi
    ;;
esac
echo "adversarial.$kind.$name: $(wc -c <"$work/s.mod") bytes, $count errors listed, listing $(wc -c <"$lst") bytes"
