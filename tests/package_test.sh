#!/usr/bin/env bash
# Builds the Debian package from a build folder with CPack and checks it:
#   - its metadata (dpkg-deb -I): name, version, architecture, section,
#     maintainer, a summary and a long description, the C library as its
#     only dependency and a C compiler recommended;
#   - its files (dpkg-deb -c): exactly the kit's layout below usr/, with the
#     manual pages and the changelog compressed;
#   - its contents extracted (dpkg-deb -x): the installed-tree checks of
#     installed_tree.sh, the programs of usr/bin linked statically, the
#     manual pages naming the version, and the
#     extracted compilers on an installed example giving what the build's own
#     compilers give; the README naming the package of this version;
#   - lintian, where it is installed: no error.
#
#   package_test.sh BUILD_DIR VERSION
set -euo pipefail
here=$(dirname -- "${BASH_SOURCE[0]}")
. "$here/common.sh"
. "$here/installed_tree.sh"

[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR VERSION" >&2; exit 2; }
build=$(cd "$1" && pwd)
version=$2
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || {
    echo "FAIL: $tool is not installed (Debian packages cmake and dpkg-dev)"
    exit 1
  }
done
arch=$(dpkg --print-architecture)

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
failed=0
bad() {
  echo "FAIL: $*"
  failed=1
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack did not build the package"
  exit 1
fi
deb=$work/package/tolvar-kit_${version}_${arch}.deb
[ -f "$deb" ] || { echo "FAIL: no package ${deb##*/}; cpack made:"; ls "$work/package"; exit 1; }

# Metadata.
field() { dpkg-deb -f "$deb" "$1"; }
for pair in Package=tolvar-kit Version="$version" Architecture="$arch" Section=devel; do
  [ "$(field "${pair%%=*}")" = "${pair#*=}" ] || bad "${pair%%=*} is '$(field "${pair%%=*}")', not '${pair#*=}'"
done
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || bad "Maintainer is not 'Name <address>': '$(field Maintainer)'"
description=$(field Description)
summary=${description%%$'\n'*}
[ -n "$summary" ] && [ ${#summary} -le 80 ] || bad "no summary line of at most 80 characters: '$summary'"
[ "$(printf '%s\n' "$description" | wc -l)" -ge 3 ] || bad "no long description under the summary"
dpkg-deb -I "$deb" >/dev/null || bad "dpkg-deb -I cannot read the control file"
# What it needs: the programs in usr/bin are static, so only the greeting's C
# library is a dependency; tolvar-cc links with a C compiler, recommended.
[[ $(field Depends) =~ ^libc6(\ \([^\)]*\))?$ ]] || bad "Depends is '$(field Depends)', not the C library alone"
[[ " $(field Recommends) " == *" c-compiler "* ]] || bad "Recommends is '$(field Recommends)', not a C compiler"

# Files: exactly these, and nothing in usr/bin but the two compilers, tolvar-cc and tolvar-lsp.
dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '/$' | sed 's|^\./||' | sort >"$work/files"
{
  printf '%s\n' usr/bin/brenic usr/bin/tolvar usr/bin/tolvar-cc usr/bin/tolvar-lsp usr/libexec/tolvar-kit/test \
    usr/share/man/man1/brenic.1.gz usr/share/man/man1/tolvar.1.gz usr/share/man/man1/tolvar-cc.1.gz \
    usr/share/man/man1/tolvar-lsp.1.gz \
    usr/share/doc/tolvar-kit/copyright usr/share/doc/tolvar-kit/changelog.gz \
    usr/share/lintian/overrides/tolvar-kit
  for example in "$here"/../examples/*.mod; do
    echo "usr/share/doc/tolvar-kit/examples/${example##*/}"
  done
} | sort >"$work/expected"
diff -u "$work/expected" "$work/files" >"$work/files.diff" || {
  bad "the package's files differ from the layout (- expected, + packaged):"
  cat "$work/files.diff"
}
dpkg-deb -c "$deb" | awk '$2 != "root/root" { print $6 }' >"$work/owners"
[ ! -s "$work/owners" ] || bad "files not owned by root: $(cat "$work/owners")"

# Contents.
root=$work/root
dpkg-deb -x "$deb" "$root"
check_installed_tree "$root/usr" .gz
for f in tolvar brenic tolvar-cc tolvar-lsp; do
  readelf -l "$root/usr/bin/$f" | grep -q INTERP && bad "usr/bin/$f is linked dynamically"
done
for page in tolvar brenic tolvar-cc tolvar-lsp; do
  zcat "$root/usr/share/man/man1/$page.1.gz" | head -n 1 | grep -Fq "\"tolvar kit $version\"" ||
    bad "the manual page $page.1 does not name the version $version in its footer"
done
zcat "$root/usr/share/doc/tolvar-kit/changelog.gz" | head -n 1 | grep -Fq "tolvar-kit ($version)" ||
  bad "the changelog's first entry is not of version $version"
grep -Fq "tolvar-kit_${version}_amd64.deb" "$here/../README.md" ||
  bad "the README does not name the package of version $version"
# The extracted compilers on an installed example give the build's results.
example=$root/usr/share/doc/tolvar-kit/examples/gcd.mod
for kind in packaged built; do
  case $kind in packaged) bin=$root/usr/bin ;; *) bin=$build/bin ;; esac
  for compiler in tolvar brenic; do
    dir=$work/$kind/$compiler
    mkdir -p "$dir/gen" "$dir/gen_qbe"
    cp "$example" "$dir/"
    (cd "$dir" && "$bin/$compiler" gcd.mod >stdout 2>stderr)
  done
done
for compiler in tolvar brenic; do
  dir=$work/packaged/$compiler
  [ "$(tail -c 16 "$dir/stdout")" = "Parsed correctly" ] || bad "the packaged $compiler did not accept gcd.mod"
  [ ! -s "$dir/stderr" ] || bad "the packaged $compiler wrote to standard error"
  diff -r "$work/built/$compiler" "$dir" >/dev/null ||
    bad "the packaged $compiler's files differ from the build's on gcd.mod"
done
grep -qx '  ret %ec' "$work/packaged/tolvar/gen_qbe/Gcd.ssa" || bad "the packaged tolvar's IL does not return ExitCode"

# lintian, where it is installed (Debian package lintian): no error.
if command -v lintian >/dev/null; then
  # Its status is 0 unless it reports an error or fails itself.
  if lintian "$deb" >"$work/lintian" 2>"$work/lintian.err"; then
    grep '^W:' "$work/lintian" || true
  else
    bad "lintian reports errors or fails:"
    cat "$work/lintian" "$work/lintian.err"
  fi
else
  echo "note: lintian is not installed; the package was not checked by it"
fi

[ "$failed" -eq 0 ] && echo "package: ${deb##*/} ($(stat -c %s "$deb") bytes) as expected"
exit "$failed"
