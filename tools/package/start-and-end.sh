#!/usr/bin/env bash
# Starts トレモア (or any program), waits until a path appears, then asks it to end with
# SIGTERM, as the desktop does at logout, and fails unless it ends by itself with status 0.
#   start-and-end.sh WATCH SECONDS COMMAND...
# WATCH "-" waits the SECONDS instead and only checks that the program is still running.
# The program's output goes to stderr when it fails.
set -uo pipefail
watch=$1
seconds=$2
shift 2
log=$(mktemp)
trap 'rm -f "$log"' EXIT

"$@" >"$log" 2>&1 &
pid=$!
# Running: not yet ended (an ended child stays a zombie until it is waited for).
running() {
  local stat
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}
fail() {
  echo "start-and-end: $*" >&2
  kill -KILL "$pid" 2>/dev/null
  cat "$log" >&2
  exit 1
}
for ((tenth = 0; tenth < seconds * 10; tenth++)); do
  running || fail "the program ended before it was asked to"
  [ "$watch" != - ] && [ -e "$watch" ] && break
  sleep 0.1
done
[ "$watch" = - ] || [ -e "$watch" ] || fail "$watch did not appear within $seconds s"
running || fail "the program ended before it was asked to"
kill -TERM "$pid"
for ((tenth = 0; tenth < 100; tenth++)); do
  running || break
  sleep 0.1
done
running && fail "the program did not end within 10 s of SIGTERM"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
