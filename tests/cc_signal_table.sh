#!/usr/bin/env bash
# tolvar-cc under signals sent at random moments of a build: while it reads
# and parses the source, while QBE runs and while the C compiler runs. After
# each run: its temporary folder is empty, no process that it started is
# left, and the program at -o is either the one before or the complete new
# one. Prints a table of the runs by signal and by what was running.
#
#   cc_signal_table.sh TOLVAR_CC GEN_MODULE RUNS [JOBS]
#
# QBE as find_qbe finds it. Not part of ctest: some hundreds of runs take
# minutes.
set -euo pipefail
. "$(dirname -- "${BASH_SOURCE[0]}")/common.sh"

USAGE="TOLVAR_CC GEN_MODULE RUNS [JOBS]"
[ $# -ge 3 ] || usage
tcc=$(program "$1")
gen=$(program "$2")
runs=$3
jobs=${4:-4}
qbe=$(find_qbe)
[ -n "$qbe" ] || { echo "no QBE found" >&2; exit 2; }
subject=tolvar-cc
work_folder
signals=(HUP INT QUIT TERM USR1 USR2 ALRM VTALRM PROF XCPU XFSZ)

cd "$work"
"$gen" 500000 big.mod big.c >/dev/null
printf 'MODULE Big;\nVAR ExitCode: INTEGER;\nBEGIN\n  ExitCode := 99\nEND Big.\n' >prev.mod
QBE=$qbe "$tcc" -o prev prev.mod
QBE=$qbe "$tcc" -o whole big.mod
strip -o whole.stripped whole
# How long tolvar-cc takes before it starts QBE: the parse.
phase_of() {
  local c comm p=tolvar-cc
  for c in $(cat "/proc/$1/task/$1/children" 2>/dev/null); do
    comm=$(cat "/proc/$c/comm" 2>/dev/null || true)
    case $comm in
      qbe) p=QBE ;;
      "") ;;
      *) p="C compiler" ;;
    esac
  done
  echo "$p"
}
start=$(date +%s%N)
QBE=$qbe "$tcc" -o whole big.mod &
pid=$!
while [ "$(phase_of "$pid")" = tolvar-cc ] && kill -0 "$pid" 2>/dev/null; do sleep 0.002; done
parse=$((($(date +%s%N) - start) / 1000000))
wait "$pid"

# one K: run K in its folder, the signal sent at a random moment of a phase
# chosen at random; prints "SIGNAL|PHASE|VERDICT" with the phase that ran
# when the signal was sent.
one() {
  local d=$work/run$1 sig phase pid s=0 verdict=clean target="" got
  mkdir -p "$d/tmp"
  cd "$d"
  cp ../big.mod .
  cp ../prev prog
  sig=${signals[RANDOM % ${#signals[@]}]}
  local early late
  early=$(awk -v r="$RANDOM" -v t="$parse" 'BEGIN { printf "%.4f", r / 32768 * t / 1000 }')
  late=$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", r / 32768 * 0.05 }')
  case $((RANDOM % 3)) in
    1) target=QBE ;;
    2) target="C compiler" ;;
  esac
  env --default-signal TMPDIR="$d/tmp" QBE="$qbe" "$tcc" -o prog big.mod >out 2>err &
  pid=$!
  if [ -z "$target" ]; then
    sleep "$early"
  else
    while got=$(phase_of "$pid") && [ "$got" != "$target" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.001; done
    sleep "$late"
  fi
  phase=$(phase_of "$pid")
  kill -s "$sig" "$pid" 2>/dev/null || phase=ended
  wait "$pid" || s=$?
  [ "$phase" = ended ] || [ "$s" -eq $((128 + $(kill -l "$sig"))) ] || [ "$s" -eq 0 ] ||
    verdict="status $s"
  [ -z "$(ls -A tmp)" ] || verdict="left $(ls -A tmp)"
  # A tool's TMPDIR is inside tmp: no process may have it.
  if grep -lsa -- "TMPDIR=$d/tmp/" /proc/[0-9]*/environ >/dev/null 2>&1; then verdict="process left"; fi
  # The program's symbols name its private folder: compared without them.
  cmp -s prog ../prev || { strip -o prog.stripped prog && cmp -s prog.stripped ../whole.stripped; } ||
    verdict="prog is neither the old nor the new program"
  rm -f prog.stripped
  [ "$(ls -A | sort | tr '\n' ' ')" = "big.mod err out prog tmp " ] || verdict="left $(ls -A | tr '\n' ' ')"
  if [ "$phase" = ended ] && [ "$s" -ne 0 ]; then verdict="status $s"; fi
  echo "$sig|$phase|$verdict"
  cd "$work"
  rm -rf "$d"
}

results=$work/results
: >"$results"
running=0
for k in $(seq "$runs"); do
  one "$k" >>"$results" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
done
wait

echo "runs: $runs, $jobs at a time; the parse of a 500,000-byte module takes $parse ms, then QBE and the C compiler"
echo
printf '%-8s %10s %10s %12s %8s\n' signal tolvar-cc QBE "C compiler" ended
for sig in "${signals[@]}"; do
  printf '%-8s %10s %10s %12s %8s\n' "$sig" \
    "$(grep -c "^$sig|tolvar-cc|" "$results" || true)" "$(grep -c "^$sig|QBE|" "$results" || true)" \
    "$(grep -c "^$sig|C compiler|" "$results" || true)" "$(grep -c "^$sig|ended|" "$results" || true)"
done
bad=$(grep -vc '|clean$' "$results" || true)
echo
echo "runs with something left or a wrong status: $bad"
grep -v '|clean$' "$results" | sort | uniq -c | head -20 || true
[ "$bad" -eq 0 ]
