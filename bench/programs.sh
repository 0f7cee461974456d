#!/usr/bin/env bash
# Measures the programs that tolvar-cc builds: the examples sieve, sort and
# matrix scaled up (the primes below 10,000,000, an insertion sort of 20,000
# records, a 200 x 200 matrix product), each built four ways and run side by
# side in one hyperfine run:
#   kit      tolvar-cc (QBE and cc)
#   gm2      GNU Modula-2, -O2, on the same module
#   gm2chk   GNU Modula-2, -O2 -fsoft-check-all (index, range and NIL checks)
#   tcc      Tiny C on the C twin (bench/programs/*.c)
# All four programs of one example must exit with the same status. Then the
# build time of tolvar-cc on each module against gm2 -O2's. It ends with the
# goals, PASS or MISS: each program of the kit faster than tcc's, and within
# 1.5 times gm2chk's time. A miss is reported, not an error.
#
#   bench/programs.sh [BUILD_DIR] [RUNS]     (make bench runs it)
#
# QBE is $QBE, else qbe on PATH, else ../shared/tools/qbe beside the clone.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-build}" && pwd)
runs=${2:-15}
cc_bin=$build/bin/tolvar-cc
[ -x "$cc_bin" ] || { echo "bench: no $cc_bin; build first" >&2; exit 2; }
for tool in hyperfine tcc gm2 python3; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 2; }
done
if [ -z "${QBE:-}" ]; then
  QBE=$(command -v qbe || true)
  [ -n "$QBE" ] || [ ! -x "$root/../shared/tools/qbe" ] || QBE=$(cd "$root/../shared/tools" && pwd)/qbe
fi
[ -n "$QBE" ] && [ -x "$QBE" ] || { echo "bench: no QBE (\$QBE, qbe on PATH, ../shared/tools/qbe)" >&2; exit 2; }
export QBE
m2=$(ls -d /usr/lib/gcc/x86_64-linux-gnu/*/m2 2>/dev/null | tail -n 1)
[ -n "$m2" ] || { echo "bench: gm2's libraries are missing" >&2; exit 2; }
gm2_flags=(-fpim3 -flibs=pim,iso "-I$m2/m2pim" "-L$m2/m2pim" "-L$m2/m2iso")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kit-programs.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# name, module, the constant line of the example, the line scaled up, the C macro
programs=(sieve sort matrix)
declare -A module=([sieve]=Sieve [sort]=Sort [matrix]=Matrix)
declare -A small=([sieve]='  Bound = 1000;' [sort]='  Count = 200;' [matrix]='  N = 12;')
declare -A large=([sieve]='  Bound = 10000000;' [sort]='  Count = 20000;' [matrix]='  N = 200;')
declare -A cdef=([sieve]=BOUND=10000000 [sort]=COUNT=20000 [matrix]=N=200)
declare -A med

# Times commands in one hyperfine run and files each median, in ms, as key.
# The programs exit with their status, which is checked before: a run key
# ("run.*") ignores a status other than 0.
time_all() {  # key name command [name command]...
  local key=$1 args=() names=() n
  shift
  case $key in run.*) args+=(-i) ;; esac
  while [ $# -gt 0 ]; do
    names+=("$1"); args+=(-n "$1" "$2"); shift 2
  done
  hyperfine -N --style none --warmup 2 --runs "$runs" --export-csv "$scratch/$key.csv" "${args[@]}" \
    >/dev/null 2>"$scratch/$key.err" || { cat "$scratch/$key.err" >&2; exit 1; }
  for n in "${names[@]}"; do
    med[$key.$n]=$(awk -F, -v n="$n" '$1 == n { printf "%.1f", $4 * 1000 }' "$scratch/$key.csv")
    [ -n "${med[$key.$n]}" ] || { echo "bench: no median for $n of $key" >&2; exit 1; }
  done
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
status_of() { local s=0; "$1" >/dev/null 2>&1 || s=$?; echo "$s"; }

for p in "${programs[@]}"; do
  d=$scratch/$p
  mkdir -p "$d/out"
  src=$root/examples/$p.mod
  grep -qxF -- "${small[$p]}" "$src" || { echo "bench: $src has no line '${small[$p]}'" >&2; exit 1; }
  awk -v from="${small[$p]}" -v to="${large[$p]}" '$0 == from { $0 = to } { print }' "$src" \
    >"$d/${module[$p]}.mod"
  # gm2's copy ends the body with exit(ExitCode), as the tests build it
  python3 - "$root/tests" "$d/${module[$p]}.mod" "$d/gm2/${module[$p]}.mod" <<'EOF'
import os, sys
sys.path.insert(0, sys.argv[1])
import il_check
os.makedirs(os.path.dirname(sys.argv[3]), exist_ok=True)
with open(sys.argv[2], encoding="utf-8") as f:
    text = il_check.gm2_source(f.read())
with open(sys.argv[3], "w", encoding="utf-8") as f:
    f.write(text)
EOF
  (cd "$d" && "$cc_bin" -o kit "${module[$p]}.mod")
  (cd "$d/gm2" && gm2 "${gm2_flags[@]}" -O2 "${module[$p]}.mod" -o ../gm2prog -lpthread)
  (cd "$d/gm2" && gm2 "${gm2_flags[@]}" -O2 -fsoft-check-all "${module[$p]}.mod" -o ../gm2chk -lpthread)
  tcc "-D${cdef[$p]}" -o "$d/tcc" "$here/programs/$p.c"
  want=$(status_of "$d/kit")
  for b in gm2prog gm2chk tcc; do
    got=$(status_of "$d/$b")
    [ "$got" = "$want" ] || { echo "bench: $p: $b exits with $got, tolvar-cc's program with $want" >&2; exit 1; }
  done
  time_all "run.$p" kit "$d/kit" gm2 "$d/gm2prog" gm2chk "$d/gm2chk" tcc "$d/tcc"
  # The builds run in the scratch folder: gm2 leaves its object file in the
  # current one.
  pushd "$d/out" >/dev/null
  time_all "build.$p" kit "$cc_bin -o $d/out/kit $d/${module[$p]}.mod" \
    gm2 "gm2 ${gm2_flags[*]} -O2 $d/gm2/${module[$p]}.mod -o $d/out/gm2prog -lpthread"
  popd >/dev/null
done

echo
echo "Programs, median run time in ms ($runs runs):"
printf '  %-8s %10s %10s %10s %10s %9s %11s\n' program kit gm2-O2 gm2-checks tcc kit/tcc kit/checks
for p in "${programs[@]}"; do
  printf '  %-8s %10s %10s %10s %10s %9s %11s\n' "$p" "${med[run.$p.kit]}" "${med[run.$p.gm2]}" \
    "${med[run.$p.gm2chk]}" "${med[run.$p.tcc]}" "$(ratio "${med[run.$p.kit]}" "${med[run.$p.tcc]}")" \
    "$(ratio "${med[run.$p.kit]}" "${med[run.$p.gm2chk]}")"
done
echo
echo "Build time, median in ms ($runs runs):"
printf '  %-8s %10s %10s %9s\n' module tolvar-cc gm2-O2 ratio
for p in "${programs[@]}"; do
  printf '  %-8s %10s %10s %9s\n' "$p" "${med[build.$p.kit]}" "${med[build.$p.gm2]}" \
    "$(ratio "${med[build.$p.kit]}" "${med[build.$p.gm2]}")"
done
echo
echo "Goals of the programs:"
for p in "${programs[@]}"; do
  t=$(ratio "${med[run.$p.kit]}" "${med[run.$p.tcc]}")
  c=$(ratio "${med[run.$p.kit]}" "${med[run.$p.gm2chk]}")
  verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r + 0 < g + 0) ? "PASS" : "MISS" }'; }
  printf '  %-4s %-8s faster than tcc: %s x\n' "$(verdict "$t" 1.0)" "$p" "$t"
  printf '  %-4s %-8s within 1.5 x gm2 -O2 with checks: %s x\n' "$(verdict "$c" 1.5)" "$p" "$c"
done
