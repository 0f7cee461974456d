#!/usr/bin/env bash
# A generated golden case: a listing of more than 99999 lines, whose numbers
# grow beyond five positions, with a line of 20000 characters on the way and
# an error on each of the two. The standard output is list_wide_numbers.out
# beside this script.
#
#   list_wide_numbers.make STEM   writes STEM.mod and STEM.lst
#
# The checksums at the end pin the bytes of both; a change to the case is a
# change to this script and to its checksums.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 STEM" >&2; exit 2; }
stem=$1

awk -v pad=100000 -v mod="$stem.mod" -v lst="$stem.lst" '
  # line TEXT: a source line and its numbered listing line.
  function line(text) {
    print text > mod
    printf "%5d  %s\n", ++n, text > lst
  }
  BEGIN {
    print "Listing:\n" > lst
    line("MODULE Wide;")
    line("VAR x: INTEGER;")
    line("BEGIN")
    long = "(* "
    while (length(long) < 19995) long = long "x"
    long = long " *) "
    line(long "y := 1;")
    # y stands in column 20002: the marker is padded to 1024 positions.
    printf "*****  %" 1024 "s^ undeclared identifier\n", "" > lst
    for (i = 0; i < pad; i++) line("")
    line("  z := 2")
    print "*****    ^ undeclared identifier" > lst
    line("END Wide.")
    print "\n    2 errors\n\n" > lst
  }'

cd -- "$(dirname -- "$stem")"
sha256sum --quiet -c - <<SUMS || { echo "the generated case ${stem##*/} is not the one pinned here" >&2; exit 1; }
ce172130352a0a58b89ac046c5279979c9d678f2832ff2a050852aa65013eb8c  ${stem##*/}.mod
3fbbf8eb8ddf081b33178658c4a71612d5627650705310e461cca54efed8e736  ${stem##*/}.lst
SUMS
