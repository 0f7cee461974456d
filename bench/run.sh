#!/usr/bin/env bash
# Measures tolvar and brenic on generated modules of 64, 128, 256 and 510 KiB
# against the I/O floor measured in the same run, and against Tiny C on the
# equivalent C program.
#
#   bench/run.sh [BUILD_DIR] [RUNS] [ROUNDS]   (make bench builds and runs it)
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
#  - CPU time: the median user + system time of a compile over RUNS runs,
#    one at a time, the programs in turns so that a drift of the machine's
#    speed touches all alike, and its ratio to tcc's; beside it that of the
#    floor of a compile (floor.cc: the source read whole and each of the
#    compiler's outputs replaced by a new file of the same size, renamed
#    over the old one, nothing else).
# At 510 KiB, a loaded run as under `make -j`: as many compiles at once as
# there are CPUs, each in its own folder, for ROUNDS rounds (two untimed
# rounds before them put old outputs in place), for both compilers, their
# floors and `tcc -c` on the C twin, one program after another in each
# round; the median round, from the release of all to the last exit, and
# its ratio to the floor of the same compiler at the same concurrency. It is
# measured on the disk of the build folder (BENCH_DISK names another folder)
# and on tmpfs (/dev/shm, or BENCH_TMPFS), where renames free the old files'
# blocks at very different costs. TMPDIR selects the scratch folder of the
# other figures, as before (the CPU time is measured there too).
# BENCH_TOOLS names a folder with gen_module, tokcount, floor and at_once, to
# measure the compilers of a build that has none of its own; BENCH_JOBS sets
# the concurrency.
# It ends with the goals at 510 KiB, each marked PASS or MISS. A miss is
# reported, not an error: the script fails only when it cannot measure.
# RUNS=3 gives a quick report (well under a minute); medians want 15 or more.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
runs=${2:-15}
rounds=${3:-4}
jobs=${BENCH_JOBS:-$(nproc)}
for tool in hyperfine tcc valgrind /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (make bench installs it)" >&2; exit 2; }
done
bin=$build/bin
tools=$(cd "${BENCH_TOOLS:-$bin}" && pwd)
for p in "$bin/tolvar" "$bin/brenic" "$tools/gen_module" "$tools/tokcount" "$tools/floor" "$tools/at_once"; do
  [ -x "$p" ] || { echo "bench: no $p; build first" >&2; exit 2; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kit-bench.XXXXXX")
loaded_dirs=()
trap 'rm -rf "$scratch" "${loaded_dirs[@]}"' EXIT

sizes=(64 128 256 510)
declare -A med cpu rss bytes ir

# The goals at 510 KiB.
goal_ir=0.50       # instructions of each compiler over tcc's on the C twin, at most
goal_growth=0.10   # instructions per source byte at 510 KiB within this of 64 KiB's
goal_floor=2.0     # median wall time over the floor, at most
goal_rss=4096      # peak resident size in KiB, below
goal_cpu=0.50      # CPU time (user + system) per compile over tcc's, at most
goal_loaded=1.3    # loaded: median round over the same compiler's floor's, at most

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

# Instructions executed by the command, start-up and exit included. The
# profile goes to a file of the scratch folder, overwritten by the next count.
instructions() {  # command...
  local n
  n=$(valgrind --tool=callgrind --callgrind-out-file="$scratch/callgrind.out" "$@" 2>&1 >/dev/null \
      | awk '/Collected :/ { print $NF }')
  [ -n "$n" ] || { echo "bench: callgrind counted nothing for $*" >&2; exit 1; }
  echo "$n"
}

for s in "${sizes[@]}"; do
  d=$scratch/m$s
  mkdir -p "$d/gen" "$d/gen_qbe"
  "$tools/gen_module" $((s * 1024)) "$d/Bench.mod" "$d/bench.c"
  bytes[$s]=$(stat -c %s "$d/Bench.mod")
  bytes[c$s]=$(stat -c %s "$d/bench.c")
  cd "$d"
  for c in tolvar brenic; do
    out=$("$bin/$c" Bench.mod)
    case $out in *"Parsed correctly") ;; *) echo "bench: $c found errors in the $s KiB module" >&2; exit 1 ;; esac
    bytes[lst$c$s]=$(stat -c %s Bench.LST)
  done
  bytes[ssa$s]=$(stat -c %s gen_qbe/Bench.ssa)
  bytes[gen$s]=$(stat -c %s gen/Bench.mod)
  time_all "$s" cat "cat Bench.mod" cpssa "cp gen_qbe/Bench.ssa floor.ssa" \
    cpmod "cp gen/Bench.mod floor.mod" tok "$tools/tokcount Bench.mod" \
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
done
cd "$scratch"

# The CPU time and the loaded run time these programs, each in folders of its
# own with its own copy of the source, so that it replaces its own previous
# outputs as a compiler does from one build to the next (on ext4 a file just
# written by another program costs more to replace than one of its own).
# ptolvar and pbrenic are the floors of tolvar and brenic.
progs=(tolvar ptolvar brenic pbrenic tcc)
declare -A cmd got
commands() {  # size
  cmd[tolvar]="$bin/tolvar Bench.mod"
  cmd[brenic]="$bin/brenic Bench.mod"
  cmd[tcc]="tcc -c bench.c -o bench.o"
  cmd[ptolvar]="$tools/floor Bench.mod Bench.LST ${bytes[lsttolvar$1]} gen_qbe/Bench.ssa ${bytes[ssa$1]}"
  cmd[pbrenic]="$tools/floor Bench.mod Bench.LST ${bytes[lstbrenic$1]} gen/Bench.mod ${bytes[gen$1]}"
}

# Runs each program in COUNT folders at once (at_once), for ROUNDS rounds
# after two untimed ones (the first makes the outputs, the second replaces
# them, so that the timed rounds replace files as old as their own); in each
# round the programs in turn, the first one moving on by one from round to
# round. Leaves at_once's lines in got[PROGRAM].
run_rounds() {  # folder count size rounds
  local w=$1 n=$2 s=$3 i c r k p line
  for i in $(seq 0 $((n - 1))); do
    mkdir -p "$w/tolvar/$i/gen_qbe" "$w/ptolvar/$i/gen_qbe" "$w/brenic/$i/gen" "$w/pbrenic/$i/gen" "$w/tcc/$i"
    for c in tolvar ptolvar brenic pbrenic; do cp "$scratch/m$s/Bench.mod" "$w/$c/$i/"; done
    cp "$scratch/m$s/bench.c" "$w/tcc/$i/"
  done
  commands "$s"
  got=()
  for r in $(seq -1 "$4"); do
    for k in 0 1 2 3 4; do
      p=${progs[$(((k + r + 5) % 5))]}
      # shellcheck disable=SC2086 # the command's words
      line=$("$tools/at_once" "$w/$p" "$n" ${cmd[$p]}) ||
        { echo "bench: the run of $p, $n at once in $w, failed" >&2; exit 1; }
      [ "$r" -lt 1 ] || got[$p]+="$line"$'\n'
    done
  done
  # The floors wrote what the compilers write: the same sizes.
  for c in tolvar brenic; do
    for f in Bench.LST gen_qbe/Bench.ssa gen/Bench.mod; do
      [ -e "$w/$c/0/$f" ] || continue
      [ "$(stat -c %s "$w/$c/0/$f")" = "$(stat -c %s "$w/p$c/0/$f")" ] ||
        { echo "bench: the floor of $c wrote $f of another size" >&2; exit 1; }
    done
  done
}

# Of at_once's lines: the median round, the fastest and slowest, the mean
# time per process and the mean and median CPU time, in milliseconds.
summary() {  # program
  local m='function median(a, n) { return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }'
  printf '%s' "${got[$1]}" | sort -n -k1,1 | awk "$m"'
    { round[NR] = $1; wall += $2; cpu += $3 }
    END { printf "%.3f %.3f %.3f %.3f %.3f ", median(round, NR), round[1], round[NR], wall / NR, cpu / NR }'
  printf '%s' "${got[$1]}" | sort -n -k3,3 | awk "$m"'{ c[NR] = $3 } END { printf "%.3f\n", median(c, NR) }'
}

# CPU time per compile: one at a time, RUNS rounds, the median of each
# program's user + system time.
for s in "${sizes[@]}"; do
  mkdir "$scratch/cpu$s"
  run_rounds "$scratch/cpu$s" 1 "$s" "$runs"
  for p in "${progs[@]}"; do
    read -r _ _ _ _ _ "cpu[$p$s]" < <(summary "$p")
  done
  rm -rf "$scratch/cpu$s"
done

# The loaded run at 510 KiB in the folder $2: $jobs at once, $rounds rounds.
# Files, under the place's label, the median round (lmed), the fastest and
# slowest (lmin, lmax), the mean time per compile (lwall) and its mean CPU
# time (lcpu), in milliseconds.
declare -A lmed lmin lmax lwall lcpu place_name
places=()
loaded_at() {  # label folder
  local label=$1 w p
  if ! w=$(mktemp -d "$2/kit-loaded.XXXXXX" 2>/dev/null); then
    echo "bench: cannot make a folder in $2; the loaded run there is skipped" >&2
    return
  fi
  loaded_dirs+=("$w")
  places+=("$label")
  place_name[$label]="$label ($(df --output=fstype "$w" | tail -n 1), $2)"
  run_rounds "$w" "$jobs" 510 "$rounds"
  for p in "${progs[@]}"; do
    read -r "lmed[$label$p]" "lmin[$label$p]" "lmax[$label$p]" "lwall[$label$p]" "lcpu[$label$p]" _ < <(summary "$p")
  done
  rm -rf "$w"
}
loaded_at disk "${BENCH_DISK:-$build}"
tmpfs=${BENCH_TMPFS:-/dev/shm}
if [ -d "$tmpfs" ] && [ "$(df --output=fstype "$tmpfs" | tail -n 1)" = tmpfs ]; then
  loaded_at tmpfs "$tmpfs"
else
  echo "bench: $tmpfs is not a tmpfs; the loaded run on tmpfs is skipped" >&2
fi
[ "${#places[@]}" -eq 2 ] || skipped="  (loaded: measured only on ${places[*]:-no folder}; see the messages above)"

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

echo
echo "CPU time per compile (user + system, median of $runs runs one at a time; ratio to tcc -c's, goal at most ${goal_cpu}x):"
printf '%-6s %-8s %9s %8s   %s\n' size program "CPU" "vs tcc" "floor: read + replace its outputs"
for s in "${sizes[@]}"; do
  for c in tolvar brenic; do
    r=$(div "${cpu[$c$s]}" "${cpu[tcc$s]}")
    printf '%-6s %-8s %7sms %7sx %s  %7sms\n' "${s}K" $c "${cpu[$c$s]}" "$r" "$(mark "$r" "v <= $goal_cpu")" \
      "${cpu[p$c$s]}"
  done
  printf '%-6s %-8s %7sms\n' "${s}K" "tcc -c" "${cpu[tcc$s]}"
done

echo
echo "Loaded at 510 KiB: $jobs compiles at once, each in its own folder, $rounds rounds" \
  "(round: from the start of all to the last exit;"
echo "ratio: median round over that of the compiler's floor, goal at most ${goal_loaded}x):"
printf '%-6s %-8s %9s %19s %12s %10s %7s\n' disk program "median" "rounds min-max" "per compile" "CPU each" ratio
for l in "${places[@]}"; do
  echo "${place_name[$l]}:"
  for p in tolvar ptolvar brenic pbrenic tcc; do
    case $p in
      p*) name=floor; ratio="" ;;
      tcc) name="tcc -c"; ratio="" ;;
      *) name=$p; ratio=$(div "${lmed[$l$p]}" "${lmed[${l}p$p]}"); ratio="${ratio}x $(mark "$ratio" "v <= $goal_loaded")" ;;
    esac
    printf '%-6s %-8s %7sms %9s-%7sms %10sms %8sms %s\n' "$l" "$name" "${lmed[$l$p]}" \
      "${lmin[$l$p]}" "${lmax[$l$p]}" "${lwall[$l$p]}" "${lcpu[$l$p]}" "$ratio"
  done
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
row "CPU time per compile over tcc -c's" \
  "$(div "${cpu[tolvar510]}" "${cpu[tcc510]}")" "$(div "${cpu[brenic510]}" "${cpu[tcc510]}")" \
  "at most $goal_cpu" "v <= $goal_cpu"
for l in "${places[@]}"; do
  row "loaded, $jobs at once, $l: over the floor" \
    "$(div "${lmed[${l}tolvar]}" "${lmed[${l}ptolvar]}")" "$(div "${lmed[${l}brenic]}" "${lmed[${l}pbrenic]}")" \
    "at most $goal_loaded" "v <= $goal_loaded"
done
[ -z "${skipped:-}" ] || echo "$skipped"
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
