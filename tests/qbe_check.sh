#!/usr/bin/env bash
# The QBE the tests use must not miscompile tests/qbe_branch_flags.ssa, an IL
# file of tolvar's (reduced) whose $main returns 95. QBE's development branch
# since its if-conversion of 2024-10-23 can drop the instruction that sets the
# flags of a conditional jump, and its program exits 101: such a QBE fails here
# with one line that names the fault and the release to use.
#
#   qbe_check.sh    (QBE as find_qbe finds it; status 77, skipped, without one)
set -euo pipefail
here=$(dirname -- "${BASH_SOURCE[0]}")
. "$here/common.sh"

qbe=$(find_qbe)
if [ -z "$qbe" ]; then
  echo "skipped: no QBE found (\$QBE, qbe on PATH, ../shared/tools/qbe)"
  exit 77
fi
work_folder
"$qbe" -o "$work/flags.s" "$here/qbe_branch_flags.ssa"
cc "$work/flags.s" -o "$work/flags"
status=0
"$work/flags" || status=$?
if [ "$status" -ne 95 ]; then
  echo "FAIL: $qbe miscompiles tests/qbe_branch_flags.ssa (exit $status, not 95): the fault of QBE's development branch, whose if-conversion drops the instruction that sets the flags of a conditional jump; use QBE release 1.2"
  exit 1
fi
echo "$qbe compiles tests/qbe_branch_flags.ssa correctly (exit 95)"
