# Shared by the test scripts, which source it.

# program PATH: the executable file at PATH, as an absolute path; the calling
# script stops with status 2 when there is none (errexit on the assignment).
program() {
  [ -f "$1" ] && [ -x "$1" ] || { echo "no executable at '$1'" >&2; return 2; }
  echo "$(cd "$(dirname -- "$1")" && pwd)/$(basename -- "$1")"
}
