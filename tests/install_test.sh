#!/usr/bin/env bash
# Installs the build into a scratch folder through DESTDIR, with a prefix of
# its own, and checks what lands where (installed_tree.sh): the two compilers
# in bin/ and nothing else there, their manual pages in share/man/man1, the
# greeting program under libexec/.
#   install_test.sh BUILD_DIR
set -euo pipefail
. "$(dirname -- "${BASH_SOURCE[0]}")/installed_tree.sh"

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
check_installed_tree "$root" ""
[ "$failed" -eq 0 ] && echo "install: bin/, share/man/man1 and libexec/tolvar-kit as expected"
exit "$failed"
