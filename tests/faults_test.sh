#!/usr/bin/env bash
# Fault cases of the write and read paths and of the parse stack, run by the
# real binaries: no output replaces what it must not, every failed read or
# write is reported with a non-zero status, no run dies of a signal.
#
#   faults_test.sh tolvar|brenic BIN
#   faults_test.sh greeting BIN      BIN is the greeting program (test)
#
# Rows that need root (another user, a tmpfs, a bind mount) or a plain build
# (address-space limits: a sanitizer reserves terabytes of it) are skipped
# with a note when they cannot run; a skip is no failure.
set -euo pipefail
. "$(dirname -- "${BASH_SOURCE[0]}")/common.sh"

[ $# -eq 2 ] || { echo "usage: $0 tolvar|brenic|greeting BIN" >&2; exit 2; }
kind=$1
bin=$(program "$2")
case $kind in
  tolvar) gendir=gen_qbe ext=ssa ;;
  brenic) gendir=gen ext=mod ;;
  greeting) ;;
  *) echo "usage: $0 tolvar|brenic|greeting BIN" >&2; exit 2 ;;
esac

top=$(mktemp -d)
mounts=()
cleanup() {
  local m
  for m in "${mounts[@]}"; do umount -l -- "$m" 2>/dev/null || true; done
  rm -rf -- "$top"
}
trap cleanup EXIT
chmod 755 -- "$top"  # another user must reach the sticky folder inside

passed=0 failed=0 skipped=0
name= errors=0 dir= out= err= status=0

begin() {
  name=$1 errors=0
  dir=$top/$(printf '%s' "$1" | tr -c 'A-Za-z0-9' _)
  mkdir -p -- "$dir/run"
  out=$dir/stdout err=$dir/stderr
  dir=$dir/run
}
bad() {
  echo "FAIL $kind: $name: $*"
  errors=$((errors + 1))
}
finish() {
  if [ "$errors" -eq 0 ]; then echo "ok   $kind: $name"; passed=$((passed + 1)); else failed=$((failed + 1)); fi
}
skip() {
  echo "skip $kind: $1: $2"
  skipped=$((skipped + 1))
}
# run [ULIMIT_V] ARG...: the program in $dir, standard output to $out unless
# STDOUT is set, standard error to $err, status to $status.
run() {
  status=0
  (cd -- "$dir" && exec "$bin" "$@") </dev/null >"${STDOUT:-$out}" 2>"$err" || status=$?
}
expect_status() { [ "$status" -eq "$1" ] || bad "exit status $status, expected $1"; }
expect_err() {  # the exact standard error, lines given as arguments
  local want
  want=$(printf '%s\n' "$@")
  [ "$(cat -- "$err")" = "$want" ] || bad "standard error is '$(cat -- "$err")', expected '$want'"
}
expect_no_err() { [ ! -s "$err" ] || bad "unexpected standard error: $(cat -- "$err")"; }
same() {  # FILE TEXT-FILE: FILE holds exactly the bytes of TEXT-FILE
  cmp -s -- "$1" "$2" || bad "${1#"$dir"/} was changed"
}
regular() { [ -f "$1" ] && [ ! -L "$1" ] || bad "${1#"$dir"/} is not a regular file"; }
no_temp() {
  local left
  left=$(find "$dir" -name '.*~' | head -n 3)
  [ -z "$left" ] || bad "new files left behind: $left"
}

# The source, with comments and blank lines that a regeneration would drop.
source_text=$'MODULE M;\n(* keep me *)\n\nVAR x: INTEGER;\nBEGIN\n  x := 1\nEND M.\n'
other_text=$'a third file, not to be touched\n'
put_source() { printf '%s' "$source_text" >"$1"; }
# A module of 2000 statements, whose outputs are each some tens of KiB.
put_big_source() {
  {
    printf 'MODULE M;\nVAR x: INTEGER;\nBEGIN\n'
    for _ in $(seq 2000); do printf '  x := x + 1;\n'; done
    printf '  x := 0\nEND M.\n'
  } >"$1"
}

greeting_rows() {
  begin "greeting on /dev/full"
  STDOUT=/dev/full run
  expect_status 1
  expect_err "standard output: No space left on device"
  finish
}

compiler_rows() {
  local out_file=$gendir/M.$ext ref=$top/ref.src
  printf '%s' "$source_text" >"$ref"

  begin "the source at the output path ($out_file)"
  mkdir -- "$dir/$gendir"
  put_source "$dir/$out_file"
  run "$out_file"
  expect_status 1
  expect_err "$out_file: not written: it is the source file"
  same "$dir/$out_file" "$ref"
  [ "$(tail -c 16 -- "$out")" = "Parsed correctly" ] || bad "no verdict"
  no_temp
  finish

  # Links at each output path, to the source and to a third file.
  local link target path
  for path in m.LST "$out_file"; do
    for link in symbolic hard dangling; do
      for target in source third; do
        [ "$link" = dangling ] && [ "$target" = source ] && continue
        begin "$link link at $path to the $target"
        mkdir -- "$dir/$gendir"
        put_source "$dir/m.mod"
        printf '%s' "$other_text" >"$dir/third"
        local to=m.mod
        [ "$target" = third ] && to=third
        [ "$path" = "$out_file" ] && to=../$to
        case $link in
          symbolic) ln -s -- "$to" "$dir/$path" ;;
          hard) ln -- "$dir/${to#../}" "$dir/$path" ;;
          dangling) ln -s -- "${to%third}missing" "$dir/$path" ;;
        esac
        run m.mod
        same "$dir/m.mod" "$ref"
        [ -e "$dir/missing" ] && bad "the dangling link's target was created"
        [ "$link" = dangling ] || same "$dir/third" <(printf '%s' "$other_text")
        if [ "$target" = source ] && [ "$path" = m.LST ]; then
          expect_status 0
          expect_no_err
          head -c 28 -- "$out" | cmp -s - <(printf 'Could not open listing file\n') \
            || bad "the listing did not go to standard output"
        elif [ "$target" = source ]; then
          expect_status 1
          expect_err "$path: not written: it is the source file"
        else
          expect_status 0
          expect_no_err
          regular "$dir/$path"
        fi
        no_temp
        finish
      done
    done
  done

  planted_row
  full_disk_rows
  begin "standard output on /dev/full"
  mkdir -- "$dir/$gendir"
  put_source "$dir/m.mod"
  STDOUT=/dev/full run m.mod
  expect_status 1
  expect_err "standard output: No space left on device"
  regular "$dir/m.LST"
  regular "$dir/$out_file"
  finish

  begin "listing on standard output, standard output on /dev/full"
  mkdir -- "$dir/$gendir" "$dir/m.LST"
  put_source "$dir/m.mod"
  STDOUT=/dev/full run m.mod
  expect_status 1
  expect_err "standard output: No space left on device"
  finish

  begin "a limit on the file size (ulimit -f)"
  mkdir -- "$dir/$gendir"
  put_source "$dir/m.mod"
  run m.mod
  cp -- "$dir/m.LST" "$top/prev.lst"
  cp -- "$dir/$gendir/M.$ext" "$top/prev.out"
  put_big_source "$dir/m.mod"
  status=0
  (cd -- "$dir" && ulimit -f 16 && exec "$bin" m.mod) </dev/null >"$out" 2>"$err" || status=$?
  expect_status 1
  expect_err "$gendir/M.$ext: File too large" "m.LST: File too large"
  [ "$(tail -c 16 -- "$out")" = "Parsed correctly" ] || bad "no verdict"
  same "$dir/m.LST" "$top/prev.lst"
  same "$dir/$gendir/M.$ext" "$top/prev.out"
  no_temp
  finish

  begin "read error on the source"
  run /proc/self/mem
  expect_status 255
  expect_err "/proc/self/mem: Input/output error"
  [ "$(cat -- "$out")" = "Could not read input file" ] || bad "standard output is '$(cat -- "$out")'"
  [ -z "$(ls -A -- "$dir")" ] || bad "files were written"
  finish

  stack_rows
}

# A symbolic link planted at the listing's name in a sticky world-writable
# folder by another user: it is replaced, its target kept.
planted_row() {
  local row="symlink planted by another user in a sticky folder"
  if [ "$(id -u)" -ne 0 ] || ! id nobody >/dev/null 2>&1; then
    skip "$row" "needs root and the user nobody"
    return
  fi
  local as=()
  if command -v setpriv >/dev/null; then
    as=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  elif command -v runuser >/dev/null; then
    as=(runuser -u nobody --)
  else
    skip "$row" "neither setpriv nor runuser"
    return
  fi
  begin "$row"
  chmod 1777 -- "$dir"
  printf '%s' "$other_text" >"$top/victim"
  if ! "${as[@]}" ln -s -- "$top/victim" "$dir/m.LST" 2>/dev/null; then
    skip "$row" "nobody cannot create the link"
    return
  fi
  put_source "$dir/m.mod"
  run m.mod
  expect_status 0
  expect_no_err
  same "$top/victim" <(printf '%s' "$other_text")
  regular "$dir/m.LST"
  no_temp
  finish
}

# A full tmpfs of 64 KiB: both outputs fail, the previous ones stay byte for
# byte; and an output that is a mount point, which rename cannot replace.
full_disk_rows() {
  local row="full disk (64 KiB tmpfs)"
  if [ "$(id -u)" -ne 0 ]; then
    skip "$row" "needs root to mount a tmpfs"
    return
  fi
  begin "$row"
  if ! mount -t tmpfs -o size=64k tmpfs "$dir" 2>/dev/null; then
    skip "$row" "mount failed (a container without the right?)"
    return
  fi
  mounts+=("$dir")
  mkdir -- "$dir/$gendir"
  put_source "$dir/m.mod"
  run m.mod
  expect_status 0
  cp -- "$dir/m.LST" "$top/prev.lst"
  cp -- "$dir/$gendir/M.$ext" "$top/prev.out"
  # A module whose outputs outgrow the space, then the rest of it filled.
  put_big_source "$dir/m.mod"
  head -c 1M /dev/zero >"$dir/filler" 2>/dev/null || true
  run m.mod
  expect_status 1
  expect_err "$gendir/M.$ext: No space left on device" "m.LST: No space left on device"
  [ "$(tail -c 16 -- "$out")" = "Parsed correctly" ] || bad "no verdict"
  same "$dir/m.LST" "$top/prev.lst"
  same "$dir/$gendir/M.$ext" "$top/prev.out"
  no_temp
  finish

  begin "output is /dev/full, bind-mounted: the rename fails"
  mkdir -- "$dir/$gendir"
  : >"$dir/$gendir/M.$ext"
  if ! mount --bind /dev/full "$dir/$gendir/M.$ext" 2>/dev/null; then
    skip "output is /dev/full" "bind mount failed"
    return
  fi
  mounts+=("$dir/$gendir/M.$ext")
  put_source "$dir/m.mod"
  run m.mod
  expect_status 1
  expect_err "$gendir/M.$ext: Device or resource busy"
  [ -c "$dir/$gendir/M.$ext" ] || bad "the device was replaced"
  no_temp
  finish
}

# Deep nesting and a 512 KiB source under several address-space limits: the
# run compiles or ends with status 1 and a message, never with a signal, and a
# run that fails keeps the previous outputs.
stack_rows() {
  if grep -aq -e __asan_init -e __ubsan_handle -- "$bin"; then
    skip "nesting under ulimit -v" "a sanitizer build (it reserves terabytes of address space)"
    return
  fi
  local gen=$top/sources
  mkdir -p -- "$gen"
  deep() {  # FILE OPEN CLOSE COUNT TYPE
    {
      printf 'MODULE M; VAR x: %s; BEGIN x := ' "$5"
      head -c "$4" </dev/zero | tr '\0' "$2"
      printf '1'
      head -c "$4" </dev/zero | tr '\0' "$3"
      printf ' END M.\n'
    } >"$1"
  }
  deep "$gen/paren20k.mod" '(' ')' 20000 INTEGER
  deep "$gen/paren260k.mod" '(' ')' 260000 INTEGER
  deep "$gen/set250k.mod" '{' '}' 250000 BITSET
  {
    printf 'MODULE M;\n(*\n'
    head -c 524000 < <(yes 'filler text inside a comment')
    printf '*)\nEND M.\n'
  } >"$gen/comment512k.mod"
  local limit src
  for limit in 20000 80000 400000 1000000; do
    for src in paren20k paren260k set250k comment512k; do
      begin "$src under ulimit -v $limit"
      mkdir -- "$dir/$gendir"
      put_source "$dir/m.mod"
      run m.mod
      cp -- "$dir/m.LST" "$top/prev.lst"
      cp -- "$dir/$gendir/M.$ext" "$top/prev.out"
      cp -- "$gen/$src.mod" "$dir/m.mod"
      status=0
      (cd -- "$dir" && ulimit -v "$limit" && exec "$bin" m.mod) </dev/null >"$out" 2>"$err" || status=$?
      if [ "$status" -ge 128 ]; then
        bad "killed by signal $((status - 128))"
      elif [ "$status" -eq 1 ]; then
        expect_err "m.mod: nesting too deep: the parse stack of $(sed -n 's/.*stack of \([0-9]*\) KiB.*/\1/p' "$err") KiB is used up"
        same "$dir/m.LST" "$top/prev.lst"
        same "$dir/$gendir/M.$ext" "$top/prev.out"
      elif [ "$status" -eq 0 ]; then
        expect_no_err
      else
        bad "exit status $status"
      fi
      # What must compile: the everyday deep case, and a long flat source.
      case $src:$limit in paren20k:80000 | paren20k:400000 | paren20k:1000000 | comment512k:*)
        expect_status 0 ;;
      esac
      no_temp
      finish
    done
  done
  # A small module needs little: under a tight limit it still compiles. The
  # program's fixed size counts under the limit, so a grown one fails here.
  for limit in 6000 10000; do
    begin "a small module under ulimit -v $limit"
    mkdir -- "$dir/$gendir"
    put_source "$dir/m.mod"
    status=0
    (cd -- "$dir" && ulimit -v "$limit" && exec "$bin" m.mod) </dev/null >"$out" 2>"$err" || status=$?
    expect_status 0
    expect_no_err
    [ -s "$dir/$gendir/M.$ext" ] || bad "no $gendir/M.$ext"
    no_temp
    finish
  done
}

if [ "$kind" = greeting ]; then greeting_rows; else compiler_rows; fi
echo "$kind: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
