#!/usr/bin/env bash
# Installs the build into a scratch folder through DESTDIR, with a prefix of
# its own, and checks what lands where (installed_tree.sh): the two compilers
# in bin/ and nothing else there, their manual pages in share/man/man1, the
# greeting program under libexec/.
#
# Then the Makefile's install and uninstall as a user who is not root (this
# user, or nobody when root runs the test), with a sudo on PATH that only
# writes down that it was asked: two installs, one below a folder that does
# not exist yet and one into a prefix that exists, both made without sudo and
# owned by the user; uninstall removes every file of both and every folder
# they made that is empty, keeping the folders that were there and a file the
# user put into a folder of the kit's; a prefix below a folder the user may
# not write is installed through sudo.
#   install_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
. "$here/installed_tree.sh"

build=$(cd "$1" && pwd)
src=$(cd "$here/.." && pwd)
dest=$(mktemp -d)
manifest=$build/install_manifest.txt
manifest_owner=
restore() {
  [ -z "$manifest_owner" ] || chown -- "$manifest_owner" "$manifest" || true
  rm -rf -- "$dest"
}
trap restore EXIT
prefix=/opt/kit
# --prefix is the install prefix; DESTDIR puts it below the scratch folder.
DESTDIR=$dest/stage cmake --install "$build" --prefix "$prefix" >/dev/null
root=$dest/stage$prefix

failed=0
bad() {
  echo "FAIL: $*" >&2
  failed=1
}
check_installed_tree "$root" ""
[ "$failed" -eq 0 ] && echo "install: bin/, share/man/man1 and libexec/tolvar-kit as expected"

# The user of the Makefile rows: this one, or nobody when root runs the test
# (root never needs sudo). nobody must read the build and may write only
# CMake's manifest in it, which is given back to its owner at the end.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  if ! command -v setpriv >/dev/null || ! id nobody >/dev/null 2>&1; then
    echo "skip: make install as a user: root, and no setpriv or no user nobody to run it as"
    exit "$failed"
  fi
  as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  if ! "${as_user[@]}" test -r "$build/cmake_install.cmake" -a -r "$src/Makefile" -a -x "$build/bin"; then
    echo "skip: make install as a user: nobody cannot read the build or the Makefile"
    exit "$failed"
  fi
  manifest_owner=$(stat -c %u:%g -- "$manifest")
  chown nobody -- "$manifest"
  chmod 755 -- "$dest"
fi
mkdir -p -- "$dest/fake" "$dest/rec" "$dest/mine/pre/share/man/man1" "$dest/locked"
sudo_log=$dest/rec/sudo.log
printf '#!/bin/sh\necho "sudo $*" >>"%s"\nexit 1\n' "$sudo_log" >"$dest/fake/sudo"
chmod 755 -- "$dest/fake/sudo"
[ -z "${as_user[*]}" ] || chown -R nobody -- "$dest/rec" "$dest/mine" "$dest/locked"
# kit_make TARGET [VAR=VALUE...]: the Makefile's TARGET as the user, on this
# build, with the records in the scratch folder.
kit_make() {
  "${as_user[@]}" env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS PATH="$dest/fake:$PATH" \
    make --no-print-directory -C "$src" "$@" BUILD="$build" \
    INSTALL_FILES="$dest/rec/files" INSTALL_FOLDERS="$dest/rec/folders" >"$dest/make.log" 2>&1
}
tree() { (cd "$dest/mine" && find . | sort | tr '\n' ' '); }
user=$("${as_user[@]}" id -un)

kit_make install-files PREFIX="$dest/mine/new/deeper" || bad "make install into a missing prefix failed: $(cat "$dest/make.log")"
kit_make install-files PREFIX="$dest/mine/pre" || bad "make install into an existing prefix failed: $(cat "$dest/make.log")"
check_installed_tree "$dest/mine/new/deeper" ""
check_installed_tree "$dest/mine/pre" ""
[ ! -e "$sudo_log" ] || bad "sudo asked where $user may write: $(cat "$sudo_log")"
others=$(find "$dest/mine" ! -user "$user" | head -n 3)
[ -z "$others" ] || bad "not owned by $user: $others"
[ "$(stat -c %U -- "$manifest")" = "$user" ] || bad "CMake's manifest is owned by $(stat -c %U -- "$manifest"), not by $user"
echo mine >"$dest/mine/new/deeper/bin/mine"
[ -z "${as_user[*]}" ] || chown nobody -- "$dest/mine/new/deeper/bin/mine"
kit_make uninstall || bad "make uninstall failed: $(cat "$dest/make.log")"
left=$(tree)
want=". ./new ./new/deeper ./new/deeper/bin ./new/deeper/bin/mine ./pre ./pre/share ./pre/share/man ./pre/share/man/man1 "
[ "$left" = "$want" ] || bad "make uninstall left '$left', expected '$want'"
[ ! -e "$dest/rec/files" ] && [ ! -e "$dest/rec/folders" ] || bad "make uninstall kept its records"
[ ! -e "$sudo_log" ] || bad "sudo asked by uninstall where $user may write: $(cat "$sudo_log")"
if kit_make uninstall; then bad "a second make uninstall succeeded"; fi
grep -q 'make install did not run from this clone' "$dest/make.log" || bad "a second make uninstall says '$(cat "$dest/make.log")'"

chmod 555 -- "$dest/locked"
if kit_make install-files PREFIX="$dest/locked/kit"; then bad "make install below a folder $user may not write succeeded without sudo"; fi
grep -q '^sudo env DESTDIR= cmake --install ' "$sudo_log" 2>/dev/null ||
  bad "make install below a folder $user may not write did not ask sudo: $(cat "$dest/make.log")"
chmod 755 -- "$dest/locked"

[ "$failed" -eq 0 ] && echo "install: make install and uninstall as $user as expected"
exit "$failed"
