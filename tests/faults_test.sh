#!/usr/bin/env bash
# Fault cases of the write and read paths, of the nesting bound, of closed
# descriptors, limits and signals, run by the real binaries: no output
# replaces what it must not, every output that cannot be made or written is
# reported with a non-zero status, no new file is left behind, no run dies of
# a signal it was not sent.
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

# A sanitizer build reserves terabytes of address space, takes more stack to
# start and descriptors of its own, and starts threads of its own at exit.
sanitized=false
grep -aq -e __asan_init -e __ubsan_handle -- "$bin" && sanitized=true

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
# run_merged ARG...: as run, with both streams into $out (as 2>&1 does).
run_merged() {
  status=0
  (cd -- "$dir" && exec "$bin" "$@") </dev/null >"$out" 2>&1 || status=$?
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
# The run refused the listing before the parse: status 0, the message first,
# the old listing kept, no new file left.
expect_listing_refused() {
  expect_status 0
  expect_no_err
  head -c 28 -- "$out" | cmp -s - <(printf 'Could not open listing file\n') || bad "no 'Could not open listing file'"
  same "$dir/m.LST" <(printf 'old listing\n')
  no_temp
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

  begin "greeting under ulimit -f 0, standard output a file"
  status=0
  # Standard error is a pipe: a file would refuse the message too. The
  # reader is waited for by its own process number, so that its file is
  # whole before it is read.
  mkfifo -- "${err%/*}/errpipe"
  cat <"${err%/*}/errpipe" >"$err" &
  reader=$!
  (cd -- "$dir" && ulimit -f 0 && exec "$bin") </dev/null >"$dir/out" 2>"${err%/*}/errpipe" || status=$?
  wait "$reader"
  expect_status 1
  expect_err "standard output: File too large"
  finish

  # The pipe's read end is closed before the greeting starts, and the greeting
  # starts with SIGPIPE at its default action (subprocess restores it).
  begin "greeting, standard output a pipe whose reader is gone"
  status=0
  python3 -c '
import os, subprocess, sys
r, w = os.pipe()
os.close(r)
sys.exit(subprocess.run([sys.argv[1]], stdout=w, stdin=subprocess.DEVNULL,
                        stderr=open(sys.argv[2], "w")).returncode)' "$bin" "$err" || status=$?
  expect_status 1
  expect_err "standard output: Broken pipe"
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
  descriptor_rows
  uncreatable_rows
  foreign_mode_row
  planted_temp_row
  listing_name_rows
  pipe_row
  signal_rows
  through_rows
  leftover_rows
  held_signal_rows
  acl_row
}

# A module of 200 long names: its symbol table is over 4 KiB.
put_long_source() {
  {
    printf 'MODULE M;\nVAR\n'
    for i in $(seq 200); do printf '  a_rather_long_variable_name_number_%s: INTEGER;\n' "$i" | tr -d _; done
    printf 'BEGIN\nEND M.\n'
  } >"$1"
}

# Closed standard descriptors: no file of the run takes their number, so
# nothing the run says lands in an output.
descriptor_rows() {
  begin "standard input and output closed"
  mkdir -- "$dir/$gendir"
  put_long_source "$dir/m.mod"
  run m.mod
  cp -- "$dir/m.LST" "$top/ref.lst"
  cp -- "$dir/$gendir/M.$ext" "$top/ref.out"
  rm -- "$dir/m.LST" "$dir/$gendir/M.$ext"
  status=0
  (cd -- "$dir" && exec "$bin" m.mod) <&- >&- 2>"$err" || status=$?
  expect_status 0
  expect_no_err
  same "$dir/m.LST" "$top/ref.lst"
  same "$dir/$gendir/M.$ext" "$top/ref.out"
  no_temp
  finish

  begin "standard input and error closed, the output is the source"
  mkdir -- "$dir/$gendir"
  put_source "$dir/$gendir/M.$ext"
  status=0
  (cd -- "$dir" && exec "$bin" "$gendir/M.$ext") <&- 2>&- >"$out" || status=$?
  expect_status 1
  [ "$(head -n 1 -- "$dir/$gendir/M.LST")" = "Listing:" ] || bad "the listing begins with '$(head -n 1 -- "$dir/$gendir/M.LST")'"
  same "$dir/$gendir/M.$ext" "$ref"
  no_temp
  finish
}

# Each output that cannot be made: "name: reason" on standard error, status
# 1, the previous output byte for byte. (A missing folder is silent: the
# driver's tests hold that.)
uncreatable_rows() {
  local out_file=$gendir/M.$ext
  prepare() {  # a previous output of the module, then the module again
    mkdir -- "$dir/$gendir"
    put_source "$dir/m.mod"
    run m.mod
    cp -- "$dir/$out_file" "$top/prev.out"
  }
  begin "the output's name is a folder"
  prepare
  rm -- "$dir/$out_file"
  mkdir -- "$dir/$out_file"
  run m.mod
  expect_status 1
  expect_err "$out_file: Is a directory"
  [ -d "$dir/$out_file" ] || bad "the folder went"
  no_temp
  finish

  # Both streams into one file (2>&1): what standard output said before the
  # failure comes before its message, though standard output is buffered.
  begin "the output's name is a folder, both streams into one file"
  prepare
  rm -- "$dir/$out_file"
  mkdir -- "$dir/$out_file"
  run_merged m.mod
  expect_status 1
  [ "$(head -n 2 -- "$out")" = "Parsing"$'\n'"$out_file: Is a directory" ] \
    || bad "the run begins '$(head -n 2 -- "$out" | tr '\n' '|')', not 'Parsing|$out_file: Is a directory|'"
  finish

  begin "the output's folder is a plain file"
  put_source "$dir/m.mod"
  printf 'plain\n' >"$dir/$gendir"
  run m.mod
  expect_status 1
  expect_err "$out_file: Not a directory"
  same "$dir/$gendir" <(printf 'plain\n')
  finish

  if $sanitized; then
    skip "no descriptor left for the output" "a sanitizer build"
  else
  begin "no descriptor left for the output (ulimit -n 5)"
  prepare
  status=0
  # Descriptors 0 to 2, the source and the listing: nothing is left for the
  # output. What the test runner left open is closed first.
  (
    cd -- "$dir"
    for fd in /proc/"$BASHPID"/fd/*; do
      fd=${fd##*/}
      [ "$fd" -gt 2 ] && eval "exec $fd>&-"
    done
    ulimit -n 5 && exec "$bin" m.mod
  ) </dev/null >"$out" 2>"$err" || status=$?
  expect_status 1
  grep -q -- "^$out_file: Too many open files\$" "$err" || bad "standard error is '$(cat -- "$err")'"
  same "$dir/$out_file" "$top/prev.out"
  no_temp
  finish
  fi

  local row="the output's folder is read-only to the user"
  if [ "$(id -u)" -ne 0 ]; then
    begin "$row"
    prepare
    chmod 555 -- "$dir/$gendir"
    run m.mod
    chmod 755 -- "$dir/$gendir"
    expect_status 1
    expect_err "$out_file: Permission denied"
    same "$dir/$out_file" "$top/prev.out"
    finish
  elif as_nobody; then
    begin "$row"
    prepare
    chmod 777 -- "$dir"
    chmod 644 -- "$dir/m.LST"
    rm -f -- "$dir/m.LST"
    status=0
    (cd -- "$dir" && exec "${as[@]}" "$bin" m.mod) </dev/null >"$out" 2>"$err" || status=$?
    expect_status 1
    expect_err "$out_file: Permission denied"
    same "$dir/$out_file" "$top/prev.out"
    finish
  else
    skip "$row" "needs another user"
  fi

  row="no free inode (tmpfs)"
  if [ "$(id -u)" -ne 0 ]; then
    skip "$row" "needs root to mount a tmpfs"
    return
  fi
  begin "$row"
  if ! mount -t tmpfs -o size=1m,nr_inodes=8 tmpfs "$dir" 2>/dev/null; then
    skip "$row" "mount failed"
    return
  fi
  mounts+=("$dir")
  prepare
  local i=0
  while : 2>/dev/null >"$dir/f$i"; do i=$((i + 1)); [ "$i" -lt 20 ] || break; done
  run m.mod
  expect_status 1
  grep -q -- "^$out_file: No space left on device\$" "$err" || bad "standard error is '$(cat -- "$err")'"
  same "$dir/$out_file" "$top/prev.out"
  no_temp
  finish
}

# as: the command prefix that runs a command as the user nobody; false when
# there is no way to.
as_nobody() {
  as=()
  [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1 || return 1
  if command -v setpriv >/dev/null; then
    as=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  elif command -v runuser >/dev/null; then
    as=(runuser -u nobody --)
  else
    return 1
  fi
}

# Another user plants the output with mode 6777 in a sticky world-writable
# folder; root's new output is root's own, with the mode of any new file.
foreign_mode_row() {
  local row="an output planted with mode 6777 by another user"
  if ! as_nobody; then
    skip "$row" "needs root and the user nobody"
    return
  fi
  begin "$row"
  mkdir -- "$dir/$gendir"
  chmod 1777 -- "$dir/$gendir"
  if ! "${as[@]}" sh -c 'printf old >"$1" && chmod 6777 "$1"' sh "$dir/$gendir/M.$ext" 2>/dev/null; then
    skip "$row" "nobody cannot write the folder"
    return
  fi
  put_source "$dir/m.mod"
  status=0
  (cd -- "$dir" && umask 022 && exec "$bin" m.mod) </dev/null >"$out" 2>"$err" || status=$?
  expect_status 0
  expect_no_err
  local mode owner
  mode=$(stat -c %a -- "$dir/$gendir/M.$ext") owner=$(stat -c %u -- "$dir/$gendir/M.$ext")
  [ "$mode" = 644 ] || bad "mode $mode, expected 644"
  [ "$owner" = 0 ] || bad "owner $owner, expected root"
  finish
}

# Links planted at every name a run of the earlier kind would have chosen
# (the process number is known before the program starts): the run makes its
# outputs all the same.
planted_temp_row() {
  begin "links planted at predictable new-file names"
  mkdir -- "$dir/$gendir"
  put_source "$dir/m.mod"
  printf '%s' "$other_text" >"$dir/third"
  status=0
  (
    cd -- "$dir"
    # The earlier kind named its k-th try ".<name>.<pid>.<s * 131 + k>~",
    # with s counting the tries of the process: 100 for the listing, then
    # 100 for the output.
    perl -e 'my ($pid, $gen) = @ARGV;
      for my $k (0 .. 99) {
        symlink("third", sprintf(".m.LST.%x.%x~", $pid, $k * 132)) or die;
        symlink("../third", sprintf("%s.%x.%x~", $gen, $pid, (100 + $k) * 131 + $k)) or die;
      }' "$BASHPID" "$gendir/.M.$ext"
    exec "$bin" m.mod
  ) </dev/null >"$out" 2>"$err" || status=$?
  expect_status 0
  expect_no_err
  regular "$dir/m.LST"
  regular "$dir/$gendir/M.$ext"
  same "$dir/third" <(printf '%s' "$other_text")
  finish
}

# Names of the listing that could never be put in place: the listing goes to
# standard output, as when it cannot be opened, and the run succeeds.
listing_name_rows() {
  local long
  long=$(printf 'a%.0s' $(seq 252))
  begin "a source name of 252 characters without extension"
  mkdir -- "$dir/$gendir"
  put_source "$dir/$long"
  run "$long"
  expect_status 0
  expect_no_err
  head -c 28 -- "$out" | cmp -s - <(printf 'Could not open listing file\n') || bad "no 'Could not open listing file'"
  grep -q '^Listing:$' "$out" || bad "the listing did not go to standard output"
  regular "$dir/$gendir/M.$ext"
  no_temp
  finish

  local flag row
  for flag in i a; do
    row="an existing listing that cannot be replaced (chattr +$flag)"
    begin "$row"
    put_source "$dir/m.mod"
    printf 'old listing\n' >"$dir/m.LST"
    if ! chattr "+$flag" -- "$dir/m.LST" 2>/dev/null; then
      skip "$row" "chattr +$flag refused (needs root and a file system that keeps the flag)"
      continue
    fi
    mkdir -- "$dir/$gendir"
    run m.mod
    chattr "-$flag" -- "$dir/m.LST"
    expect_listing_refused
    finish
  done

  # Another user's listing in a sticky folder of theirs: root may replace it.
  row="another user's listing in their sticky folder, run as root"
  if ! as_nobody; then
    skip "$row" "needs root and the user nobody"
    return
  fi
  begin "$row"
  mkdir -- "$dir/$gendir"
  put_source "$dir/m.mod"
  printf 'old listing\n' >"$dir/m.LST"
  chown nobody -- "$dir" "$dir/m.LST"
  chmod 1777 -- "$dir"
  run m.mod
  expect_status 0
  expect_no_err
  [ "$(head -n 1 -- "$out")" = Parsing ] || bad "the run begins '$(head -n 1 -- "$out")'"
  grep -q ' 0 errors$' "$dir/m.LST" || bad "the listing was not replaced"
  no_temp
  finish

  # Root's listing in root's sticky folder, run by another user: it could
  # never be renamed over, which is known before the parse.
  begin "another user's listing in their sticky folder"
  mkdir -- "$dir/$gendir"
  put_source "$dir/m.mod"
  printf 'old listing\n' >"$dir/m.LST"
  chmod 644 -- "$dir/m.mod" "$dir/m.LST"
  chmod 1777 -- "$dir" "$dir/$gendir"
  status=0
  (cd -- "$dir" && exec "${as[@]}" "$bin" m.mod) </dev/null >"$out" 2>"$err" || status=$?
  expect_listing_refused
  finish
}

# Standard output a pipe whose reader is gone: a failure of standard output
# like any other, not a death by SIGPIPE; the outputs are complete.
pipe_row() {
  begin "standard output a closed pipe"
  mkdir -- "$dir/$gendir"
  put_long_source "$dir/m.mod"
  set +e
  { sleep 0.2; cd -- "$dir" && exec "$bin" m.mod 2>"$err"; } </dev/null | true
  status=${PIPESTATUS[0]}
  set -e
  expect_status 1
  expect_err "standard output: Broken pipe"
  grep -q ' 0 errors$' "$dir/m.LST" || bad "the listing is not complete"
  regular "$dir/$gendir/M.$ext"
  no_temp
  finish
}

# SIGINT, SIGTERM, SIGHUP and SIGKILL at random moments of a compile of a
# module of some hundred KiB: the run ends with that signal, each output is
# the previous one or the complete new one, and no new file is left behind.
signal_rows() {
  local big=$top/big.mod ref_lst=$top/big.lst ref_out=$top/big.out
  {
    printf 'MODULE M;\nVAR x: INTEGER;\nBEGIN\n'
    for _ in $(seq 12000); do printf '  x := x + 1; x := x * 2;\n'; done
    printf '  x := 0\nEND M.\n'
  } >"$big"
  begin "signals: the complete outputs"
  mkdir -- "$dir/$gendir"
  cp -- "$big" "$dir/m.mod"
  run m.mod
  expect_status 0
  cp -- "$dir/m.LST" "$ref_lst"
  cp -- "$dir/$gendir/M.$ext" "$ref_out"
  finish
  local sig n delay lst gen
  for sig in INT TERM HUP KILL; do
    begin "SIG$sig at random moments"
    mkdir -- "$dir/$gendir"
    put_source "$dir/m.mod"
    run m.mod
    cp -- "$dir/m.LST" "$top/prev.lst"
    cp -- "$dir/$gendir/M.$ext" "$top/prev.out"
    cp -- "$big" "$dir/m.mod"
    for n in $(seq 12); do
      delay=$(printf '0.%03d' $(( (n * 7919) % 40 )))
      # SIGINT at its default: a shell starts a background command ignoring it.
      (cd -- "$dir" && exec env --default-signal "$bin" m.mod) </dev/null >"$out" 2>"$err" &
      sleep "$delay"
      kill -s "$sig" $! 2>/dev/null || true
      status=0
      { wait $! || status=$?; } 2>/dev/null  # no word from the shell about the signal
      lst=$dir/m.LST gen=$dir/$gendir/M.$ext
      cmp -s -- "$lst" "$top/prev.lst" || cmp -s -- "$lst" "$ref_lst" || bad "m.LST is neither the previous nor the new listing"
      cmp -s -- "$gen" "$top/prev.out" || cmp -s -- "$gen" "$ref_out" || bad "$gendir/M.$ext is neither the previous nor the new output"
      [ "$status" -eq 0 ] || [ "$status" -eq $((128 + $(kill -l "$sig"))) ] || bad "exit status $status after SIG$sig"
      no_temp
    done
    finish
  done
}

# Outputs whose name leads to a device, a FIFO or a socket are opened and
# written through: nothing on disk is replaced, and the bytes arrive where
# the name leads.
through_rows() {
  local out_file=$gendir/M.$ext head
  [ "$kind" = tolvar ] && head='# QBE IR generated' || head='(* Generated by Brenic backend *)'
  local path
  for path in m.LST "$out_file"; do
    begin "$path a link to /dev/null"
    mkdir -- "$dir/$gendir"
    put_source "$dir/m.mod"
    ln -s /dev/null "$dir/$path"
    run m.mod
    expect_status 0
    expect_no_err
    [ "$(readlink -- "$dir/$path")" = /dev/null ] || bad "the link was replaced"
    no_temp
    finish
  done

  begin "$out_file a link to /dev/stdout, standard output a pipe"
  mkdir -- "$dir/$gendir"
  put_source "$dir/m.mod"
  ln -s /dev/stdout "$dir/$out_file"
  status=0
  set +e
  (cd -- "$dir" && exec "$bin" m.mod) </dev/null 2>"$err" | cat >"$out"
  status=${PIPESTATUS[0]}
  set -e
  expect_status 0
  expect_no_err
  grep -qF -- "$head" "$out" || bad "the output did not reach standard output"
  [ -L "$dir/$out_file" ] || bad "the link was replaced"
  no_temp
  finish

  begin "$out_file a FIFO with a reader"
  mkdir -- "$dir/$gendir"
  put_source "$dir/m.mod"
  mkfifo -- "$dir/$out_file"
  timeout 20 cat -- "$dir/$out_file" >"$top/read" &  # not for ever if the FIFO goes
  local reader=$!
  run m.mod
  wait "$reader" || bad "the reader failed"
  expect_status 0
  expect_no_err
  [ -p "$dir/$out_file" ] || bad "the FIFO was replaced"
  head -n 1 -- "$top/read" | grep -qF -- "$head" || bad "the reader got '$(head -c 80 -- "$top/read")'"
  mv -- "$dir/$out_file" "$top/fifo"
  run m.mod
  same "$top/read" "$dir/$out_file"
  no_temp
  finish

  begin "$out_file a socket"
  mkdir -- "$dir/$gendir"
  put_source "$dir/m.mod"
  python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$dir/$out_file"
  run m.mod
  expect_status 1
  expect_err "$out_file: No such device or address"
  [ -S "$dir/$out_file" ] || bad "the socket was replaced"
  no_temp
  finish

  # The source read from the FIFO at the output's name: the output would
  # wait for a reader for ever, and is refused.
  begin "the source read from a FIFO at $out_file"
  mkdir -- "$dir/$gendir"
  mkfifo -- "$dir/$out_file"
  put_source "$dir/$out_file" &
  status=0
  (cd -- "$dir" && exec timeout 20 "$bin" "$out_file") </dev/null >"$out" 2>"$err" || status=$?
  [ "$status" -ne 124 ] || bad "the run waited for a reader of its own source"
  wait
  expect_status 1
  expect_err "$out_file: not written: it is the source file"
  [ -p "$dir/$out_file" ] || bad "the FIFO was replaced"
  no_temp
  finish

  local row="$out_file a character device (mknod)"
  if [ "$(id -u)" -ne 0 ]; then
    skip "$row" "needs root"
    return
  fi
  begin "$row"
  mkdir -- "$dir/$gendir"
  put_source "$dir/m.mod"
  if ! mknod "$dir/$out_file" c 1 3 2>/dev/null || ! : >"$dir/$out_file" 2>/dev/null; then
    skip "$row" "no device node here (a folder mounted nodev?)"
    return
  fi
  mknod "$dir/m.LST" c 1 3
  run m.mod
  expect_status 0
  expect_no_err
  [ -c "$dir/$out_file" ] && [ -c "$dir/m.LST" ] || bad "a device was replaced"
  no_temp
  finish
}

# What runs ended by SIGKILL left (a new file under its hidden name): the
# next run that writes the same output removes the caller's own regular
# files of its name's pattern not written to for over a minute, and nothing
# else.
leftover_rows() {
  local out_file=$gendir/M.$ext
  begin "leftovers of killed runs"
  mkdir -- "$dir/$gendir"
  put_source "$dir/m.mod"
  local old=(".m.LST.0123456789abcdef~" "$gendir/.M.$ext.fedcba9876543210~")
  local keep=(".m.LST.0123456789abcde~" ".m.LST.0123456789ABCDEF~" ".m.LST.0123456789abcdef" ".x.LST.0123456789abcdef~"
    "$gendir/.M.$ext.0000000000000000~")  # not of the pattern; fresh
  local f
  for f in "${old[@]}" "${keep[@]}"; do printf 'left\n' >"$dir/$f"; done
  for f in "${old[@]}" "${keep[@]:0:4}"; do touch -d '2 minutes ago' -- "$dir/$f"; done
  ln -s third "$dir/$gendir/.M.$ext.1111111111111111~"  # a link is no file of a run
  touch -h -d '2 minutes ago' -- "$dir/$gendir/.M.$ext.1111111111111111~"
  keep+=("$gendir/.M.$ext.1111111111111111~")
  if as_nobody; then
    printf 'left\n' >"$dir/$gendir/.M.$ext.2222222222222222~"
    chown nobody -- "$dir/$gendir/.M.$ext.2222222222222222~"
    touch -d '2 minutes ago' -- "$dir/$gendir/.M.$ext.2222222222222222~"
    keep+=("$gendir/.M.$ext.2222222222222222~")  # another user's
  fi
  run m.mod
  expect_status 0
  expect_no_err
  for f in "${old[@]}"; do [ ! -e "$dir/$f" ] || bad "$f was not removed"; done
  for f in "${keep[@]}"; do [ -L "$dir/$f" ] || [ -e "$dir/$f" ] || bad "$f was removed"; done
  regular "$dir/m.LST"
  regular "$dir/$out_file"
  finish
}

# The run held open while its new files are open: the IL output is a FIFO
# without a reader, which the run waits for after the listing's new file is
# made. Each ending signal then removes the new files and ends the run by
# that signal; a signal the run was started to ignore stays ignored. Run with
# new files made without a name, and, as root, with /proc hidden, where they
# get a name at once.
held_signal_rows() {
  local out_file=$gendir/M.$ext modes=(anonymous) mode sig
  if $sanitized; then
    skip "signals with new files named at once" "a sanitizer build (its leak checker reads /proc)"
  elif [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
    modes+=(named)
  else
    skip "signals with new files named at once" "needs root and unshare"
  fi
  # start MODE [IGNORED]: the run in the background ($pid), once it waits for the FIFO.
  start() {
    # Every signal at its default (a shell starts a background command with
    # SIGINT and SIGQUIT ignored), but the one to ignore.
    local cmd=(exec env --default-signal)
    [ -z "${2:-}" ] || cmd+=("--ignore-signal=$2")
    [ "$1" = named ] && cmd+=(unshare -m sh -c 'mount -t tmpfs none /proc && exec "$0" "$@"')
    cmd+=("$bin" m.mod)
    # No core file from SIGQUIT or SIGXCPU.
    (cd -- "$dir" && ulimit -c 0 && "${cmd[@]}") </dev/null >"$out" 2>"$err" &
    pid=$!
    local n
    for n in $(seq 500); do
      # The listing's new file open: the run goes on to the FIFO's open.
      if ls -l /proc/$pid/fd 2>/dev/null | grep -q -e '/\.m\.LST\.[0-9a-f]*~' -e '/#[0-9]* (deleted)'; then
        sleep 0.05
        return
      fi
      sleep 0.01
    done
    bad "the run did not reach its outputs"
  }
  # held: the outputs of a run, and a FIFO in place of the IL output.
  held() {
    mkdir -- "$dir/$gendir"
    put_source "$dir/m.mod"
    run m.mod
    cp -- "$dir/m.LST" "$top/prev.lst"
    rm -- "$dir/$out_file"
    mkfifo -- "$dir/$out_file"
  }
  local pid
  for mode in "${modes[@]}"; do
    begin "each ending signal while the outputs are open ($mode new files)"
    held
    for sig in HUP INT QUIT TERM USR1 USR2 ALRM VTALRM PROF XCPU XFSZ; do
      start "$mode"
      kill -s "$sig" "$pid"
      status=0
      { wait "$pid" || status=$?; } 2>/dev/null
      [ "$status" -eq $((128 + $(kill -l "$sig"))) ] || bad "exit status $status after SIG$sig"
      same "$dir/m.LST" "$top/prev.lst"
      no_temp
    done
    finish

    begin "ignored signals stay ignored ($mode new files)"
    held
    for sig in HUP INT TERM USR1; do
      start "$mode" "$sig"
      kill -s "$sig" "$pid"
      sleep 0.05
      timeout 5 cat -- "$dir/$out_file" >/dev/null  # the reader the run waits for
      status=0
      wait "$pid" || status=$?
      expect_status 0
      grep -q ' 0 errors$' "$dir/m.LST" || bad "the listing is not complete after SIG$sig"
      no_temp
    done
    finish
  done
}

# An ACL on the output: the new file has the same permissions, never the
# ACL's mask as its group bits.
acl_row() {
  local row="an ACL on the output (setfacl)" out_file=$gendir/M.$ext
  begin "$row"
  mkdir -- "$dir/$gendir"
  put_source "$dir/m.mod"
  run m.mod
  chmod 640 -- "$dir/$out_file"
  if ! command -v setfacl >/dev/null || ! setfacl -m u:nobody:rw -- "$dir/$out_file" 2>/dev/null; then
    skip "$row" "no setfacl, or a file system without ACLs"
    return
  fi
  getfacl -cp -- "$dir/$out_file" >"$top/acl.before" 2>/dev/null
  run m.mod
  expect_status 0
  getfacl -cp -- "$dir/$out_file" >"$top/acl.after" 2>/dev/null
  cmp -s -- "$top/acl.before" "$top/acl.after" \
    || bad "the ACL $(tr '\n' ' ' <"$top/acl.before") became $(tr '\n' ' ' <"$top/acl.after")"
  finish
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

  # A file bind-mounted at the output's name: rename cannot replace a mount
  # point, and the file mounted there stays as it was.
  begin "output is a mount point: the rename fails"
  mkdir -- "$dir/$gendir"
  : >"$dir/$gendir/M.$ext"
  printf '%s' "$other_text" >"$top/mounted"
  if ! mount --bind "$top/mounted" "$dir/$gendir/M.$ext" 2>/dev/null; then
    skip "output is a mount point" "bind mount failed"
    return
  fi
  mounts+=("$dir/$gendir/M.$ext")
  put_source "$dir/m.mod"
  run m.mod
  expect_status 1
  expect_err "$gendir/M.$ext: Device or resource busy"
  same "$top/mounted" <(printf '%s' "$other_text")
  no_temp
  finish
}

# Nesting at its bound of 10000 levels and beyond it, and a 512 KiB source,
# under limits on the address space, the stack and the processes: from 64 MiB
# of address space on, and under any stack or process limit, each source gives
# the same result (it compiles, or ends with status 1 and one line naming the
# source and the line, keeping the previous outputs); under less it may also
# end with "run-time error: out of memory". Never a signal, never a new file
# left behind.
stack_rows() {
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
  # x := (((...1...))) is one statement and a factor per parenthesis and the 1.
  deep "$gen/paren_at_bound.mod" '(' ')' 9998 INTEGER
  deep "$gen/paren_beyond.mod" '(' ')' 9999 INTEGER
  deep "$gen/paren260k.mod" '(' ')' 260000 INTEGER
  deep "$gen/set250k.mod" '{' '}' 250000 BITSET
  {
    printf 'MODULE M;\n(*\n'
    head -c 524000 < <(yes 'filler text inside a comment')
    printf '*)\nEND M.\n'
  } >"$gen/comment512k.mod"
  local deep_msg="m.mod:1: nesting too deep: more than 10000 levels"
  # limited SOURCE LIMIT...: the source in place of a previous module's, run
  # under the ulimit options given.
  limited() {
    local src=$1
    shift
    mkdir -- "$dir/$gendir"
    put_source "$dir/m.mod"
    run m.mod
    cp -- "$dir/m.LST" "$top/prev.lst"
    cp -- "$dir/$gendir/M.$ext" "$top/prev.out"
    cp -- "$gen/$src.mod" "$dir/m.mod"
    # LeakSanitizer starts a thread at exit, which a limit on the processes
    # refuses to a user who is not root (root is not held to it): such a
    # sanitized run goes without the leak checker.
    local asan=${ASAN_OPTIONS:-}
    if $sanitized && [[ " $* " == *" -u "* ]]; then asan=${asan:+$asan:}detect_leaks=0; fi
    status=0
    (cd -- "$dir" && ulimit "$@" && ASAN_OPTIONS=$asan exec "$bin" m.mod) </dev/null >"$out" 2>"$err" || status=$?
  }
  # expect_result SOURCE [tight]: the source's result; tight allows the
  # message of refused memory too.
  expect_result() {
    if [ "$status" -ge 128 ]; then
      bad "killed by signal $((status - 128))"
    elif [ "${2:-}" = tight ] && [ "$status" -eq 1 ] && [ "$(cat -- "$err")" = "run-time error: out of memory" ]; then
      same "$dir/m.LST" "$top/prev.lst"
      same "$dir/$gendir/M.$ext" "$top/prev.out"
    else
      case $1 in
        paren_at_bound | comment512k)
          expect_status 0
          expect_no_err
          ;;
        *)
          expect_status 1
          expect_err "$deep_msg"
          same "$dir/m.LST" "$top/prev.lst"
          same "$dir/$gendir/M.$ext" "$top/prev.out"
          ;;
      esac
    fi
    no_temp
  }
  local limit src sources=(paren_at_bound paren_beyond paren260k set250k comment512k)
  local stack_limits=("-s 16" "-s 64" "-s 1024" "-u 1" "-u 1 -s 64")
  if $sanitized; then
    skip "nesting under ulimit -v" "a sanitizer build"
    skip "nesting under ulimit -s 16 and 64" "a sanitizer build"
    stack_limits=("-s 1024" "-u 1")
  else
    for limit in 65536 131072 1000000; do
      for src in "${sources[@]}"; do
        begin "$src under ulimit -v $limit"
        limited "$src" -v "$limit"
        expect_result "$src"
        finish
      done
    done
    for limit in 8000 16000 24000 40000; do
      for src in "${sources[@]}"; do
        begin "$src under ulimit -v $limit (less than 64 MiB)"
        limited "$src" -v "$limit"
        expect_result "$src" tight
        finish
      done
    done
  fi
  for limit in "${stack_limits[@]}"; do
    for src in paren_at_bound paren_beyond; do
      begin "$src under ulimit $limit"
      # shellcheck disable=SC2086  # the options are words
      limited "$src" $limit
      expect_result "$src"
      finish
    done
  done
  # Both streams into one file (2>&1): "Parsing" comes before the message.
  begin "paren_beyond, both streams into one file"
  mkdir -- "$dir/$gendir"
  cp -- "$gen/paren_beyond.mod" "$dir/m.mod"
  run_merged m.mod
  expect_status 1
  [ "$(cat -- "$out")" = "Parsing"$'\n'"$deep_msg" ] \
    || bad "the run says '$(tr '\n' '|' <"$out")', not 'Parsing|$deep_msg|'"
  finish
  local row="no thread or process is started"
  if $sanitized; then
    skip "$row" "a sanitizer build"
  elif command -v strace >/dev/null && strace -f -qq -o /dev/stdout true >/dev/null 2>&1; then
    begin "$row"
    mkdir -p -- "$dir/$gendir"
    cp -- "$gen/paren_at_bound.mod" "$dir/m.mod"
    (cd -- "$dir" && strace -f -qq -e trace=clone,clone3,fork,vfork -o "$top/strace.txt" "$bin" m.mod) </dev/null >"$out" 2>"$err" || bad "the run failed"
    [ ! -s "$top/strace.txt" ] || bad "it started: $(head -n 3 "$top/strace.txt")"
    finish
  else
    skip "$row" "no strace that works here"
  fi
  # A small module needs little: under a tight limit it still compiles. The
  # program's fixed size counts under the limit, so a grown one fails here.
  $sanitized && return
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
