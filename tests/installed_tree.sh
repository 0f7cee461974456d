# Sourced by install_test.sh and package_test.sh: the checks of an installed
# kit below ROOT (a prefix such as /usr, inside a scratch folder).
#
#   check_installed_tree ROOT MAN_SUFFIX
#
# The two compilers, tolvar-cc and tolvar-lsp in bin/ and nothing else there
# (a program named test would shadow the shell's test), their manual pages
# tolvar.1, brenic.1, tolvar-cc.1 and tolvar-lsp.1 (each with MAN_SUFFIX, empty or .gz) in
# share/man/man1, the greeting under libexec/tolvar-kit saying Bonjour, and
# the installed tolvar and tolvar-cc checking a module from another folder,
# tolvar-lsp telling its version. Each failure is reported through
# the caller's function bad MESSAGE.
check_installed_tree() {
  local root=$1 man=$2 f extra work out
  for f in bin/tolvar bin/brenic bin/tolvar-cc bin/tolvar-lsp libexec/tolvar-kit/test; do
    [ -x "$root/$f" ] || bad "no program $f"
  done
  for f in share/man/man1/tolvar.1 share/man/man1/brenic.1 share/man/man1/tolvar-cc.1 share/man/man1/tolvar-lsp.1; do
    [ -s "$root/$f$man" ] || bad "no manual page $f$man"
  done
  extra=$(cd "$root/bin" && ls | grep -v -x -e tolvar -e brenic -e tolvar-cc -e tolvar-lsp || true)
  [ -z "$extra" ] || bad "bin/ holds more than the two compilers, tolvar-cc and tolvar-lsp: $extra"
  [ "$("$root/libexec/tolvar-kit/test")" = Bonjour ] || bad "the installed greeting does not say Bonjour"
  # The installed compiler runs from anywhere.
  work=$(mktemp -d)
  mkdir -p "$work/gen_qbe"
  printf 'MODULE M;\nEND M.\n' >"$work/m.mod"
  out=$(cd "$work" && "$root/bin/tolvar" m.mod)
  [[ $out == *"Parsed correctly" ]] || bad "the installed tolvar did not compile a module"
  [ -s "$work/gen_qbe/M.ssa" ] || bad "the installed tolvar wrote no IL"
  (cd "$work" && "$root/bin/tolvar-cc" -fsyntax-only m.mod) || bad "the installed tolvar-cc did not check a module"
  "$root/bin/tolvar-lsp" --version | grep -q '^tolvar-lsp ' || bad "the installed tolvar-lsp does not run"
  rm -rf -- "$work"
}
