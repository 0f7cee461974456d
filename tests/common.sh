# Shared by the test scripts, which source it.

# usage: the calling script's usage line, from its USAGE (the arguments it
# takes), on standard error; then status 2.
usage() {
  echo "usage: $0 ${USAGE:-}" >&2
  exit 2
}

# program PATH: the executable file at PATH, as an absolute path; the calling
# script stops with status 2 when there is none (errexit on the assignment).
program() {
  [ -f "$1" ] && [ -x "$1" ] || { echo "no executable at '$1'" >&2; return 2; }
  echo "$(cd "$(dirname -- "$1")" && pwd)/$(basename -- "$1")"
}

# work_folder: work := a fresh temporary folder, removed when the script exits.
work_folder() {
  work=$(mktemp -d)
  trap 'rm -rf -- "$work"' EXIT
}

# fail TEXT: reports a failure of the thing under test, named by the calling
# script's subject, and counts it in failures.
failures=0
fail() {
  echo "FAIL ${subject:-}: $*"
  failures=$((failures + 1))
}

# find_qbe: prints the QBE tool as an absolute path: $QBE, then qbe on PATH,
# then ../shared/tools/qbe from the project's root; prints nothing when there
# is none. A $QBE that names no executable file is a failure (status 2), so
# that a run that asks for QBE never skips its checks.
find_qbe() {
  local root shared
  if [ -n "${QBE:-}" ]; then
    program "$QBE" || { echo "QBE=$QBE is not an executable file" >&2; return 2; }
    return 0
  fi
  if command -v qbe >/dev/null; then
    program "$(command -v qbe)"
    return 0
  fi
  root=$(cd "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
  shared=$root/../shared/tools/qbe
  if [ -f "$shared" ] && [ -x "$shared" ]; then program "$shared"; fi
  return 0
}
