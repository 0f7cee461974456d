#!/usr/bin/env bash
# Every ending signal, and SIGKILL, sent at random moments of the compiles
# of a module of some 500 KiB, with new files made without a name and (as
# root) with /proc hidden so that they are named at once. After each run
# each output is the previous or the complete new one; no new file is left,
# except after SIGKILL the hidden files the README names, which the next run
# removes once they are a minute old. Prints a table of the figures. With
# the default 20 runs per row it takes about a minute; ctest runs 2 per row.
#
#   signal_table.sh TOLVAR BRENIC [RUNS]     RUNS per signal, compiler and mode (20)
set -euo pipefail
. "$(dirname -- "${BASH_SOURCE[0]}")/common.sh"

[ $# -ge 2 ] || { echo "usage: $0 TOLVAR BRENIC [RUNS]" >&2; exit 2; }
tolvar=$(program "$1")
brenic=$(program "$2")
runs=${3:-20}
subject=signals
work_folder
failures=0

modes=(anonymous)
if grep -aq -e __asan_init -e __ubsan_handle -- "$tolvar"; then
  echo "note: a sanitizer build reads /proc at its start and end: new files named at once are left out"
elif [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  modes+=(named)
else
  echo "note: new files named at once need root and unshare: that mode is left out"
fi
signals=(HUP INT QUIT TERM USR1 USR2 ALRM VTALRM PROF XCPU XFSZ KILL)

big=$work/big.mod
{
  printf 'MODULE M;\nVAR x: INTEGER;\nBEGIN\n'
  for _ in $(seq 20000); do printf '  x := x + 1; x := x * 2;\n'; done
  printf '  x := 0\nEND M.\n'
} >"$big"

printf '%-7s %-7s %-9s %5s %7s %9s %9s %5s\n' compiler signal mode runs "killed" completed leftovers bad
for compiler in tolvar brenic; do
  bin=${!compiler}
  [ "$compiler" = tolvar ] && gendir=gen_qbe ext=ssa || gendir=gen ext=mod
  for mode in "${modes[@]}"; do
    dir=$work/$compiler.$mode
    mkdir -p "$dir/$gendir"
    # The complete outputs, and the previous ones of a small module.
    cp "$big" "$dir/m.mod"
    start=$(date +%s%N)
    (cd "$dir" && exec "$bin" m.mod) >/dev/null
    took=$(( ($(date +%s%N) - start) / 1000 ))  # microseconds
    cp "$dir/m.LST" "$work/new.lst"
    cp "$dir/$gendir/M.$ext" "$work/new.out"
    printf 'MODULE M;\nVAR x: INTEGER;\nBEGIN\n  x := 1\nEND M.\n' >"$dir/m.mod"
    (cd "$dir" && exec "$bin" m.mod) >/dev/null
    cp "$dir/m.LST" "$work/old.lst"
    cp "$dir/$gendir/M.$ext" "$work/old.out"
    # Every signal at its default: a shell starts a background command with
    # SIGINT and SIGQUIT ignored.
    cmd=(exec env --default-signal)
    [ "$mode" = named ] && cmd+=(unshare -m sh -c 'mount -t tmpfs none /proc && exec "$0" "$@"')
    cmd+=("$bin" m.mod)
    for sig in "${signals[@]}"; do
      killed=0 completed=0 left=0 bad=0
      for _ in $(seq "$runs"); do
        cp "$work/old.lst" "$dir/m.LST"
        cp "$work/old.out" "$dir/$gendir/M.$ext"
        cp "$big" "$dir/m.mod"
        # A moment from the start to a little past the run's usual end.
        delay=$(( RANDOM * 32768 + RANDOM ))
        delay=$(( delay % (took + took / 4 + 1) ))
        (cd "$dir" && ulimit -c 0 && "${cmd[@]}") </dev/null >/dev/null 2>"$work/err" &
        pid=$!
        sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
        kill -s "$sig" "$pid" 2>/dev/null || true
        status=0
        { wait "$pid" || status=$?; } 2>/dev/null
        if [ "$status" -eq $((128 + $(kill -l "$sig"))) ]; then
          killed=$((killed + 1))
        elif [ "$status" -eq 0 ]; then
          completed=$((completed + 1))
        else
          bad=$((bad + 1))
          fail "$compiler $sig $mode: status $status: $(head -c 200 "$work/err")"
        fi
        for pair in "m.LST lst" "$gendir/M.$ext out"; do
          read -r file ref <<<"$pair"
          if ! cmp -s "$dir/$file" "$work/old.$ref" && ! cmp -s "$dir/$file" "$work/new.$ref"; then
            bad=$((bad + 1))
            fail "$compiler $sig $mode: $file is neither the previous nor the complete output"
          fi
        done
        mapfile -t found < <(find "$dir" -name '.*~')
        if [ "${#found[@]}" -gt 0 ]; then
          if [ "$sig" != KILL ]; then
            bad=$((bad + 1))
            fail "$compiler $sig $mode: left ${found[*]}"
          fi
          left=$((left + ${#found[@]}))
          # What a KILL left goes with the next run once it is a minute old.
          touch -d '2 minutes ago' -- "${found[@]}"
          (cd "$dir" && exec "$bin" m.mod) >/dev/null
          if [ -n "$(find "$dir" -name '.*~')" ]; then
            bad=$((bad + 1))
            fail "$compiler $sig $mode: the next run did not remove $(find "$dir" -name '.*~' | tr '\n' ' ')"
            find "$dir" -name '.*~' -delete
          fi
        fi
      done
      printf '%-7s %-7s %-9s %5d %7d %9d %9d %5d\n' "$compiler" "$sig" "$mode" "$runs" "$killed" "$completed" "$left" "$bad"
    done
  done
done
[ "$failures" -eq 0 ] && echo "signals: no fault"
exit $((failures > 0))
