#!/usr/bin/env bash
# Measures tolvar and brenic on generated modules of 64, 128, 256 and 510 KiB
# against the I/O floor measured in the same run, and against Tiny C on the
# equivalent C program.
#
#   bench/run.sh [BUILD_DIR] [RUNS]       (make bench builds and runs it)
#
# For every size it reports:
#  - wall time: the median of RUNS runs after three warm-up runs, all of one
#    size's commands in one hyperfine run; the source throughput in MB/s; the
#    ratio to the I/O floor. The floor is reading the source and writing a
#    file of the size of the IL: the medians of `cat SRC` and
#    `cp gen_qbe/Bench.ssa copy`, added; both compilers are held to it.
#    brenic writes a smaller file than the IL, so its ratio to the floor of
#    its own output (`cp gen/Bench.mod copy` in place of the IL's copy) is
#    shown beside it. A C token counter that reads the source once
#    (tokcount) and `tcc -c` on the C program are timed beside them.
#  - instructions: the instructions executed by the whole process, counted by
#    callgrind, per program and per source byte, and the ratio to `tcc -c`'s.
#    The counts repeat from run to run, busy machine or not.
#  - the peak resident size (/usr/bin/time -v).
# It ends with the goals at 510 KiB, each marked PASS or MISS. A miss is
# reported, not an error: the script fails only when it cannot measure.
# RUNS=3 gives a quick report (well under a minute); medians want 15 or more.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
runs=${2:-15}
for tool in hyperfine tcc valgrind /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (make bench installs it)" >&2; exit 2; }
done
bin=$build/bin
for p in tolvar brenic gen_module tokcount; do
  [ -x "$bin/$p" ] || { echo "bench: no $bin/$p; build first" >&2; exit 2; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kit-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

sizes=(64 128 256 510)
declare -A med rss bytes ir

# The goals at 510 KiB.
goal_ir=0.50       # instructions of each compiler over tcc's on the C twin, at most
goal_growth=0.10   # instructions per source byte at 510 KiB within this of 64 KiB's
goal_floor=2.0     # median wall time over the floor, at most
goal_rss=4096      # peak resident size in KiB, below

# Times one size's commands in one hyperfine run and files each median, in
# milliseconds, under its name. The commands run without a shell (-N); their
# output goes to /dev/null.
time_all() {  # size name command [name command]...
  local s=$1 args=() names=()
  shift
  while [ $# -gt 0 ]; do
    names+=("$1"); args+=(-n "$1" "$2"); shift 2
  done
  hyperfine -N --style none --warmup 3 --runs "$runs" --export-csv "$scratch/t$s.csv" "${args[@]}" \
    >/dev/null 2>"$scratch/t$s.err" || { cat "$scratch/t$s.err" >&2; exit 1; }
  local n
  for n in "${names[@]}"; do
    med[$n$s]=$(awk -F, -v n="$n" '$1 == n { printf "%.3f", $4 * 1000 }' "$scratch/t$s.csv")
    [ -n "${med[$n$s]}" ] || { echo "bench: no median for $n at $s KiB" >&2; exit 1; }
  done
}
sum() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a + b }'; }

peak_kib() {  # command...
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}

# Instructions executed by the command, start-up and exit included.
instructions() {  # command...
  local n
  n=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null \
      | awk '/Collected :/ { print $NF }')
  [ -n "$n" ] || { echo "bench: callgrind counted nothing for $*" >&2; exit 1; }
  echo "$n"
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
  time_all "$s" cat "cat Bench.mod" cpssa "cp gen_qbe/Bench.ssa floor.ssa" \
    cpmod "cp gen/Bench.mod floor.mod" tok "$bin/tokcount Bench.mod" \
    tolvar "$bin/tolvar Bench.mod" brenic "$bin/brenic Bench.mod" tcc "tcc -c bench.c -o bench.o"
  # The floor: the source read plus a copy of the IL. brenic's own floor: the
  # source read plus a copy of what brenic wrote.
  med[ftolvar$s]=$(sum "${med[cat$s]}" "${med[cpssa$s]}")
  med[fbrenic$s]=${med[ftolvar$s]}
  med[obrenic$s]=$(sum "${med[cat$s]}" "${med[cpmod$s]}")
  ir[tolvar$s]=$(instructions "$bin/tolvar" Bench.mod)
  ir[brenic$s]=$(instructions "$bin/brenic" Bench.mod)
  ir[tcc$s]=$(instructions tcc -c bench.c -o bench.o)
  rss[tolvar$s]=$(peak_kib "$bin/tolvar" Bench.mod)
  rss[brenic$s]=$(peak_kib "$bin/brenic" Bench.mod)
  rss[tcc$s]=$(peak_kib tcc -c bench.c -o bench.o)
  bytes[ssa$s]=$(stat -c %s gen_qbe/Bench.ssa)
  bytes[gen$s]=$(stat -c %s gen/Bench.mod)
done

mbs() { awk -v b="$1" -v ms="$2" 'BEGIN { printf "%.1f", b / 1e6 / (ms / 1000) }'; }
div() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mega() { awk -v n="$1" 'BEGIN { printf "%.1fM", n / 1e6 }'; }
# PASS when the condition (an awk expression over v) holds for the value.
mark() {  # value condition
  awk -v v="$1" "BEGIN { print (($2) ? \"PASS\" : \"MISS\") }"
}

echo "Runs per figure: $runs (median wall time), machine: $(nproc) CPUs"
echo
echo "Wall time (ratio: median over the floor, cat of the source + cp of the IL, goal at most ${goal_floor}x):"
printf '%-6s %-8s %9s %9s %10s %10s %7s %5s %9s\n' size program median MB/s floor "out bytes" ratio "" "peak RSS"
for s in "${sizes[@]}"; do
  for c in tolvar brenic; do
    out=${bytes[ssa$s]}
    [ $c = brenic ] && out=${bytes[gen$s]}
    r=$(div "${med[$c$s]}" "${med[f$c$s]}")
    printf '%-6s %-8s %7sms %9s %8sms %10s %6sx %5s %6s KiB\n' "${s}K" $c "${med[$c$s]}" \
      "$(mbs "${bytes[$s]}" "${med[$c$s]}")" "${med[f$c$s]}" "$out" \
      "$r" "$(mark "$r" "v <= $goal_floor")" "${rss[$c$s]}"
  done
  printf '%-6s %-8s %19s %8sms %10s %6sx  (brenic over cat + cp of its own output)\n' "${s}K" brenic "" \
    "${med[obrenic$s]}" "" "$(div "${med[brenic$s]}" "${med[obrenic$s]}")"
  printf '%-6s %-8s %7sms %9s\n' "${s}K" cat "${med[cat$s]}" "$(mbs "${bytes[$s]}" "${med[cat$s]}")"
  printf '%-6s %-8s %7sms %9s\n' "${s}K" tokcount "${med[tok$s]}" "$(mbs "${bytes[$s]}" "${med[tok$s]}")"
  printf '%-6s %-8s %7sms %9s %26s %9s KiB   (C source: %s bytes)\n' "${s}K" "tcc -c" "${med[tcc$s]}" \
    "$(mbs "${bytes[c$s]}" "${med[tcc$s]}")" "" "${rss[tcc$s]}" "${bytes[c$s]}"
done

echo
echo "Instructions (callgrind; per byte of the program's own source; ratio to tcc -c, goal at most ${goal_ir}x):"
printf '%-6s %-8s %14s %9s %9s\n' size program instructions "per byte" "vs tcc"
for s in "${sizes[@]}"; do
  for c in tolvar brenic; do
    r=$(div "${ir[$c$s]}" "${ir[tcc$s]}")
    printf '%-6s %-8s %14s %9s %8sx %s\n' "${s}K" $c "${ir[$c$s]}" "$(div "${ir[$c$s]}" "${bytes[$s]}")" \
      "$r" "$(mark "$r" "v <= $goal_ir")"
  done
  printf '%-6s %-8s %14s %9s\n' "${s}K" "tcc -c" "${ir[tcc$s]}" "$(div "${ir[tcc$s]}" "${bytes[c$s]}")"
done

# Per source byte at 510 KiB over per source byte at 64 KiB.
growth() {  # table program
  local -n t=$1
  awk -v a="${t[${2}64]}" -v b1="${bytes[64]}" -v z="${t[${2}510]}" -v b2="${bytes[510]}" \
    'BEGIN { printf "%.2f", (z / b2) / (a / b1) }'
}

echo
echo "Goals at 510 KiB:"
printf '  %-42s %-12s %-12s %s\n' "" tolvar brenic goal
row() {  # label tolvar-value brenic-value goal condition
  printf '  %-42s %-12s %-12s %s\n' "$1" "$2 $(mark "$2" "$5")" "$3 $(mark "$3" "$5")" "$4"
}
row "instructions over tcc -c's on the C twin" \
  "$(div "${ir[tolvar510]}" "${ir[tcc510]}")" "$(div "${ir[brenic510]}" "${ir[tcc510]}")" \
  "at most $goal_ir" "v <= $goal_ir"
row "instructions per byte over 64 KiB's" "$(growth ir tolvar)" "$(growth ir brenic)" \
  "within 1 +- $goal_growth" "v >= 1 - $goal_growth && v <= 1 + $goal_growth"
row "median wall time over the floor" \
  "$(div "${med[tolvar510]}" "${med[ftolvar510]}")" "$(div "${med[brenic510]}" "${med[fbrenic510]}")" \
  "at most $goal_floor" "v <= $goal_floor"
row "peak RSS in KiB" "${rss[tolvar510]}" "${rss[brenic510]}" "below $goal_rss" "v < $goal_rss"
echo "  (brenic over the floor of its own output, cat + cp of gen/Bench.mod:" \
  "$(div "${med[brenic510]}" "${med[obrenic510]}"), not a goal)"
echo "  (beside them: wall time per byte over 64 KiB's: tolvar $(growth med tolvar)," \
  "brenic $(growth med brenic); instructions: tolvar $(mega "${ir[tolvar510]}")," \
  "brenic $(mega "${ir[brenic510]}"), tcc -c $(mega "${ir[tcc510]}"))"

echo
echo "At 510 KiB: throughput against tcc -c (MB/s of source, C source for tcc):"
tccmbs=$(mbs "${bytes[c510]}" "${med[tcc510]}")
for c in tolvar brenic; do
  echo "  $c: $(div "$(mbs "${bytes[510]}" "${med[${c}510]}")" "$tccmbs")x"
done
