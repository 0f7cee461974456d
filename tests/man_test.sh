#!/usr/bin/env bash
# Checks one manual page of the kit:
#   - groff renders it without a single warning and man -l reads it;
#   - it has the usual sections;
#   - it lists every listing message of its compiler with its number (and
#     none that only the other compiler reports), and names every message
#     that the drivers print.
#
#   man_test.sh tolvar|brenic PAGE MESSAGE_TABLE
#   man_test.sh tolvar-cc PAGE TOLVAR_CC
#   man_test.sh tolvar-lsp PAGE TOLVAR_LSP
#
# MESSAGE_TABLE is the program that prints the compilers' message tables; the
# page must agree with them. The pages of tolvar-cc and tolvar-lsp render as
# cleanly and name every option of the program's --help.
set -euo pipefail
. "$(dirname -- "$0")/common.sh"

USAGE="tolvar|brenic|tolvar-cc|tolvar-lsp PAGE MESSAGE_TABLE|TOLVAR_CC|TOLVAR_LSP"
[ $# -eq 3 ] || usage
program=$1 page=$2
case $program in tolvar) other=brenic ;; brenic) other=tolvar ;; tolvar-cc | tolvar-lsp) other= ;; *) usage ;; esac
[ -f "$page" ] || { echo "no file at '$page'" >&2; exit 2; }
table=$(program "$3")
for tool in groff man; do
  command -v "$tool" >/dev/null || {
    echo "FAIL: $tool is not installed (Debian packages groff-base and man-db)"
    exit 1
  }
done
export LC_ALL=C.UTF-8 MANWIDTH=80

subject=${page##*/}

work_folder

# Rendering: not one warning of any kind, and man(1) reads the page.
if ! groff -man -ww -z "$page" >"$work/groff" 2>&1 || [ -s "$work/groff" ]; then
  fail "groff -man -ww -z reports:"
  cat "$work/groff"
fi
if ! man -l "$page" >/dev/null 2>"$work/man" || [ -s "$work/man" ]; then
  fail "man -l fails:"
  cat "$work/man"
fi

sections=(NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" DIAGNOSTICS EXAMPLES "SEE ALSO")
[ "$program" = tolvar-cc ] && sections=(NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT "EXIT STATUS" DIAGNOSTICS EXAMPLES "SEE ALSO")
[ "$program" = tolvar-lsp ] && sections=(NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" DIAGNOSTICS EXAMPLES "SEE ALSO")
for section in "${sections[@]}"; do
  grep -Eq "^\.SH \"?$section\"?\$" "$page" || fail "no section $section"
done

# The rendered text, one line per output line with blanks squeezed, and all
# of it as one line for texts that may be broken across lines.
groff -man -Tascii -P-cbou "$page" 2>/dev/null | sed -e 's/^ *//' -e 's/  */ /g' >"$work/text"
tr '\n' ' ' <"$work/text" | sed 's/  */ /g' >"$work/flat"

# tolvar-cc and tolvar-lsp: every option their --help names is on the page.
if [ -z "$other" ]; then
  options=$("$table" --help | grep -o -e ' -[-a-zA-Z]*' | sort -u)
  [ -n "$options" ] || fail "$program --help names no option"
  for option in $options; do
    grep -Fq -- "$option" "$work/flat" || fail "does not name the option $option"
  done
  [ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
  echo "ok ${page##*/}"
  exit 0
fi

# The listing messages of this compiler and of the other one.
"$table" "$program" >"$work/messages"
"$table" "$other" >"$work/others"
if [ "$(grep -c '^' "$work/messages")" -lt 87 ]; then
  fail "$program's message table is too short"
fi
while IFS= read -r entry; do
  grep -Fxq -- "$entry" "$work/text" || fail "does not list error '$entry'"
done <"$work/messages"
while IFS= read -r entry; do
  grep -Fxq -- "$entry" "$work/messages" && continue
  grep -Fxq -- "$entry" "$work/text" && fail "lists error '$entry', which $program never reports"
done <"$work/others"

# Every message that the drivers print on standard output.
"$table" driver >"$work/said"
[ -s "$work/said" ] || fail "no driver messages from ${table##*/}"
while IFS= read -r message; do
  grep -Fq -- "$message" "$work/flat" || fail "does not name the message '$message'"
done <"$work/said"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "ok ${page##*/}"
