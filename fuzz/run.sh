#!/usr/bin/env bash
# Runs one fuzz target on the kit's sources as seed corpus.
#   fuzz/run.sh BINDIR TARGET SECONDS [WORKERS] [libFuzzer flags...]
# TARGET is tolvar, brenic, whole or lsp (bin/fuzz_TARGET; whole is
# tolvar-cc's translation of the whole language, lsp the language server).
# The corpus grows in a scratch folder; the seeds (every .mod of tests/ and
# examples/, and for lsp the sessions of fuzz/lsp_seeds/) are only read.
# Exits with failure on any crash, hang, leak or sanitizer report; the
# reproducer is kept in BINDIR/../fuzz-findings/TARGET/. FUZZ_LOG=FILE keeps
# libFuzzer's log.
set -euo pipefail

bindir=$1 target=$2 seconds=$3 workers=${4:-1}
shift $(($# < 4 ? $# : 4))
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
fuzzer=$(cd "$bindir" && pwd)/fuzz_$target
[ -x "$fuzzer" ] || { echo "run.sh: no fuzz target $fuzzer" >&2; exit 2; }

# Every input is written, compiled and its outputs removed: a folder in
# memory, where there is one, spares the disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kit-fuzz-$target.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/corpus" "$scratch/seeds"
find "$root/tests" "$root/examples" -name '*.mod' -exec cp {} "$scratch/seeds/" \;
dict=$here/modula.dict
if [ "$target" = lsp ]; then
  cp "$here"/lsp_seeds/* "$scratch/seeds/"
  dict=$scratch/lsp.dict
  cat "$here/modula.dict" "$here/lsp.dict" >"$dict"
fi
findings=$(cd "$bindir/.." && pwd)/fuzz-findings/$target
mkdir -p "$findings"

# A run of the compiler is short and small: a second or a gigabyte means a
# hang or a leak. The parse's own stack may be large (virtual only),
# so the address space is not limited, only the resident size.
flags=(-dict="$dict" -max_total_time="$seconds" -timeout=10
       -rss_limit_mb=2048 -malloc_limit_mb=2048 -print_final_stats=1
       -artifact_prefix="$findings/")
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

log=$scratch/log
status=0
if [ "$workers" -gt 1 ]; then
  # Child processes share the corpus; a finding stops the whole run.
  "$fuzzer" "${flags[@]}" -fork="$workers" "$@" "$scratch/corpus" "$scratch/seeds" >"$log" 2>&1 || status=$?
else
  "$fuzzer" "${flags[@]}" "$@" "$scratch/corpus" "$scratch/seeds" >"$log" 2>&1 || status=$?
fi

[ -z "${FUZZ_LOG:-}" ] || cp "$log" "$FUZZ_LOG"  # kept on request, e.g. for a long run
if [ "$workers" -gt 1 ]; then  # fork mode's progress lines count all children's runs
  execs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
else
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}')
fi
echo "fuzz $target: $execs executions in ${seconds}s on $workers worker(s), status $status"
if [ "$status" -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer)|runtime error:' "$log"; then
  grep -E -A30 'ERROR:|runtime error:|SUMMARY' "$log" | head -80 >&2
  ls -l "$findings" >&2
  exit 1
fi
rmdir "$findings" 2>/dev/null || true
