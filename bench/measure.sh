#!/usr/bin/env bash
# measure.sh: runs a command once and writes "wall-seconds max-rss-kB status"
# to a file. Separate from run.sh so that it can run inside a pseudo-terminal
# and time the program alone, not the terminal wrapper around it.
#
# usage: measure.sh RESULT-FILE COMMAND [ARG...]
set -u
result=$1
shift

now() {
  # EPOCHREALTIME (bash 5) gives microseconds; date +%s.%N is the fallback.
  if [ -n "${EPOCHREALTIME:-}" ]; then echo "${EPOCHREALTIME/,/.}"; else date +%s.%N; fi
}

if /usr/bin/time -f %M -o /dev/null true 2>/dev/null; then
  start=$(now)
  /usr/bin/time -f %M -o "$result.rss" "$@"
  status=$?
  end=$(now)
  # time writes "Command exited with non-zero status N" before the figure.
  rss=$(tail -n 1 "$result.rss")
  rm -f "$result.rss"
else
  # Without GNU time: poll the peak resident size the kernel keeps (VmHWM).
  # It only grows, so the last value read before the exit is close to it.
  start=$(now)
  "$@" &
  pid=$!
  rss=0
  while kill -0 "$pid" 2>/dev/null; do
    while read -r key value _; do
      [ "$key" = VmHWM: ] && rss=$value
    done <"/proc/$pid/status" 2>/dev/null
    sleep 0.002
  done
  wait "$pid"
  status=$?
  end=$(now)
fi
awk -v s="$start" -v e="$end" -v r="$rss" -v st="$status" \
  'BEGIN { printf "%.6f %d %d\n", e - s, r, st }' >"$result"
