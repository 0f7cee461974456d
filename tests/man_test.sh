#!/usr/bin/env bash
# Checks one manual page of the kit:
#   - groff renders it without a single warning and man -l reads it;
#   - it has the usual sections;
#   - it lists every listing message of the compilers' message table with its
#     number, and names every message that the drivers print.
#
#   man_test.sh tolvar|brenic PAGE ERRORS_CC RUN_CC
#
# ERRORS_CC and RUN_CC are the sources that hold the message table and the
# drivers' messages; the page must agree with them.
set -euo pipefail

usage() {
  echo "usage: $0 tolvar|brenic PAGE ERRORS_CC RUN_CC" >&2
  exit 2
}
[ $# -eq 4 ] || usage
program=$1 page=$2 errors_cc=$3 run_cc=$4
case $program in tolvar | brenic) ;; *) usage ;; esac
for f in "$page" "$errors_cc" "$run_cc"; do
  [ -f "$f" ] || { echo "no file at '$f'" >&2; exit 2; }
done
for tool in groff man; do
  command -v "$tool" >/dev/null || {
    echo "FAIL: $tool is not installed (Debian packages groff-base and man-db)"
    exit 1
  }
done
export LC_ALL=C.UTF-8 MANWIDTH=80

failures=0
fail() {
  echo "FAIL ${page##*/}: $*"
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

# Rendering: not one warning of any kind, and man(1) reads the page.
if ! groff -man -ww -z "$page" >"$work/groff" 2>&1 || [ -s "$work/groff" ]; then
  fail "groff -man -ww -z reports:"
  cat "$work/groff"
fi
if ! man -l "$page" >/dev/null 2>"$work/man" || [ -s "$work/man" ]; then
  fail "man -l fails:"
  cat "$work/man"
fi

for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" DIAGNOSTICS EXAMPLES "SEE ALSO"; do
  grep -Eq "^\.SH \"?$section\"?\$" "$page" || fail "no section $section"
done

# The rendered text, one line per output line with blanks squeezed, and all
# of it as one line for texts that may be broken across lines.
groff -man -Tascii -P-cbou "$page" 2>/dev/null | sed -e 's/^ *//' -e 's/  */ /g' >"$work/text"
tr '\n' ' ' <"$work/text" | sed 's/  */ /g' >"$work/flat"

# The message table: token messages 0..66 in order, then the numbered cases.
sed -n '/tokenMsg\[\] *= *{/,/};/p' "$errors_cc" | grep -o '"[^"]*"' | tr -d '"' |
  awk '{ print NR - 1 " " $0 }' >"$work/messages"
tokens=$(wc -l <"$work/messages")
sed -n 's/.*case \([0-9][0-9]*\): return [^"]*"\([^"]*\)".*/\1 \2/p' "$errors_cc" >>"$work/messages"
others=$(($(wc -l <"$work/messages") - tokens))
if [ "$tokens" -ne 67 ] || [ "$others" -lt 20 ]; then
  fail "cannot read the message table of ${errors_cc##*/} ($tokens token messages, $others others)"
fi
while IFS= read -r entry; do
  number=${entry%% *}
  if [ "$number" = 230 ] && [ "$program" = brenic ]; then
    grep -Fxq -- "$entry" "$work/text" && fail "lists error 230, which brenic never reports"
    continue
  fi
  grep -Fxq -- "$entry" "$work/text" || fail "does not list error '$entry'"
done <"$work/messages"

# Every message that the drivers print on standard output.
grep -o 'Say("[^"]*"' "$run_cc" | sed 's/^Say("//; s/"$//' >"$work/said"
[ -s "$work/said" ] || fail "cannot read the driver messages of ${run_cc##*/}"
while IFS= read -r message; do
  grep -Fq -- "$message" "$work/flat" || fail "does not name the message '$message'"
done <"$work/said"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "ok ${page##*/}"
