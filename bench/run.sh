#!/usr/bin/env bash
# Times tolvar and brenic on generated modules of 64, 128, 256 and 510 KiB
# against the I/O floor measured in the same run, and against Tiny C on the
# equivalent C program.
#
#   bench/run.sh [BUILD_DIR] [RUNS]       (make bench builds and runs it)
#
# For every size: the median wall time of RUNS runs (hyperfine, after three
# warm-up runs), the source throughput in MB/s, the ratio to the floor, and the
# peak resident size (/usr/bin/time -v). The floor of a compiler is reading
# the source and writing a file of the size of the compiler's output: the
# medians of `cat SRC > /dev/null` and `cp OUT copy`, added. A C token counter that reads the source
# once (tokcount) and `tcc -c` on the C program are timed beside them.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
runs=${2:-15}
for tool in hyperfine tcc /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (make bench installs it)" >&2; exit 2; }
done
bin=$build/bin
for p in tolvar brenic gen_module tokcount; do
  [ -x "$bin/$p" ] || { echo "bench: no $bin/$p; build first" >&2; exit 2; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kit-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

sizes=(64 128 256 510)
declare -A med rss bytes

# Median of one command in milliseconds, from hyperfine's CSV export. The
# command runs without a shell (-N); its output goes to /dev/null.
median_ms() {  # name command
  hyperfine -N --style none --warmup 3 --runs "$runs" --export-csv "$scratch/$1.csv" "$2" \
    >/dev/null 2>"$scratch/$1.err" || { cat "$scratch/$1.err" >&2; exit 1; }
  awk -F, 'NR == 2 { printf "%.3f", $4 * 1000 }' "$scratch/$1.csv"
}
sum() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a + b }'; }

peak_kib() {  # command...
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}

for s in "${sizes[@]}"; do
  d=$scratch/m$s
  mkdir -p "$d/gen" "$d/gen_qbe"
  "$bin/gen_module" $((s * 1024)) "$d/Bench.mod" "$d/bench.c"
  bytes[$s]=$(stat -c %s "$d/Bench.mod")
  bytes[c$s]=$(stat -c %s "$d/bench.c")
  cd "$d"
  for c in tolvar brenic; do
    out=$("$bin/$c" Bench.mod)
    case $out in *"Parsed correctly") ;; *) echo "bench: $c found errors in the $s KiB module" >&2; exit 1 ;; esac
  done
  med[cat$s]=$(median_ms cat$s "cat Bench.mod")
  med[tok$s]=$(median_ms tok$s "$bin/tokcount Bench.mod")
  med[tolvar$s]=$(median_ms tolvar$s "$bin/tolvar Bench.mod")
  med[brenic$s]=$(median_ms brenic$s "$bin/brenic Bench.mod")
  med[tcc$s]=$(median_ms tcc$s "tcc -c bench.c -o bench.o")
  # The floors: the source read plus a copy of what the compiler wrote.
  med[ftolvar$s]=$(sum "${med[cat$s]}" "$(median_ms cpssa$s "cp gen_qbe/Bench.ssa floor.ssa")")
  med[fbrenic$s]=$(sum "${med[cat$s]}" "$(median_ms cpmod$s "cp gen/Bench.mod floor.mod")")
  rss[tolvar$s]=$(peak_kib "$bin/tolvar" Bench.mod)
  rss[brenic$s]=$(peak_kib "$bin/brenic" Bench.mod)
  rss[tcc$s]=$(peak_kib tcc -c bench.c -o bench.o)
  bytes[ssa$s]=$(stat -c %s gen_qbe/Bench.ssa)
  bytes[gen$s]=$(stat -c %s gen/Bench.mod)
done

mbs() { awk -v b="$1" -v ms="$2" 'BEGIN { printf "%.1f", b / 1e6 / (ms / 1000) }'; }
div() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "Runs per figure: $runs (median wall time), machine: $(nproc) CPUs"
printf '\n%-6s %-8s %9s %9s %10s %10s %7s %9s\n' size program median MB/s floor "out bytes" ratio "peak RSS"
for s in "${sizes[@]}"; do
  for c in tolvar brenic; do
    out=${bytes[ssa$s]}
    [ $c = brenic ] && out=${bytes[gen$s]}
    printf '%-6s %-8s %7sms %9s %8sms %10s %6sx %6s KiB\n' "${s}K" $c "${med[$c$s]}" \
      "$(mbs "${bytes[$s]}" "${med[$c$s]}")" "${med[f$c$s]}" "$out" \
      "$(div "${med[$c$s]}" "${med[f$c$s]}")" "${rss[$c$s]}"
  done
  printf '%-6s %-8s %7sms %9s\n' "${s}K" cat "${med[cat$s]}" "$(mbs "${bytes[$s]}" "${med[cat$s]}")"
  printf '%-6s %-8s %7sms %9s\n' "${s}K" tokcount "${med[tok$s]}" "$(mbs "${bytes[$s]}" "${med[tok$s]}")"
  printf '%-6s %-8s %7sms %9s %20s %17s KiB   (C source: %s bytes)\n' "${s}K" "tcc -c" "${med[tcc$s]}" \
    "$(mbs "${bytes[c$s]}" "${med[tcc$s]}")" "" "${rss[tcc$s]}" "${bytes[c$s]}"
done

echo
echo "Growth of the time per source byte from 64 to 510 KiB (1.00 = constant):"
for c in tolvar brenic; do
  g=$(awk -v t1="${med[${c}64]}" -v b1="${bytes[64]}" -v t2="${med[${c}510]}" -v b2="${bytes[510]}" \
      'BEGIN { printf "%.2f", (t2 / b2) / (t1 / b1) }')
  echo "  $c: $g"
done
echo
echo "At 510 KiB: throughput against tcc -c (MB/s of source, C source for tcc):"
tccmbs=$(mbs "${bytes[c510]}" "${med[tcc510]}")
for c in tolvar brenic; do
  echo "  $c: $(div "$(mbs "${bytes[510]}" "${med[${c}510]}")" "$tccmbs")x"
done
