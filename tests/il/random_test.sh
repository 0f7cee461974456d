#!/usr/bin/env bash
# Random modules of the scalar subset, from fixed seeds: each one compiled by
# tolvar, its IL checked and interpreted, and built with GNU Modula-2; the
# generator's model, the interpreted IL and gm2's program must agree.
#   random_test.sh TOLVAR FIRST LAST
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
python3 "$here/random_modules.py" --range "$2" "$3" "$work"
python3 "$here/../il_check.py" gm2 "$1" "$work"/*.mod
