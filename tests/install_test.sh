#!/usr/bin/env bash
# Installs the build into a scratch folder through DESTDIR, with a prefix of
# its own, and checks what lands where: the two compilers in bin/ (and
# nothing else there: a program named test would shadow the shell's test),
# their manual pages in share/man/man1, the greeting program under libexec/.
#   install_test.sh BUILD_DIR
set -euo pipefail

build=$1
dest=$(mktemp -d)
trap 'rm -rf -- "$dest"' EXIT
prefix=/opt/kit
# --prefix is the install prefix; DESTDIR puts it below the scratch folder.
DESTDIR=$dest cmake --install "$build" --prefix "$prefix" >/dev/null
root=$dest$prefix

failed=0
bad() {
  echo "FAIL: $*" >&2
  failed=1
}
for f in bin/tolvar bin/brenic libexec/tolvar-kit/test; do
  [ -x "$root/$f" ] || bad "no program $f"
done
for f in share/man/man1/tolvar.1 share/man/man1/brenic.1; do
  [ -s "$root/$f" ] || bad "no manual page $f"
done
extra=$(cd "$root/bin" && ls | grep -v -x -e tolvar -e brenic || true)
[ -z "$extra" ] || bad "bin/ holds more than the two compilers: $extra"
[ "$("$root/libexec/tolvar-kit/test")" = Bonjour ] || bad "the installed greeting does not say Bonjour"
# The installed compiler runs from anywhere.
work=$dest/work
mkdir -p "$work/gen_qbe"
printf 'MODULE M;\nEND M.\n' >"$work/m.mod"
out=$(cd "$work" && "$root/bin/tolvar" m.mod)
[[ $out == *"Parsed correctly" ]] || bad "the installed tolvar did not compile a module"
[ -s "$work/gen_qbe/M.ssa" ] || bad "the installed tolvar wrote no IL"
[ "$failed" -eq 0 ] && echo "install: bin/, share/man/man1 and libexec/tolvar-kit as expected"
exit "$failed"
