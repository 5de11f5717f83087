#!/usr/bin/env bash
# host_lookups.sh: the cost of one nodelist lookup on each host, side by
# side on the same tree: the Linux program and the Windows program under
# Wine (any number of each), run in turn, RUNS rounds. A lookup's cost is
# the median wall time of a run with 10,000 lookups, less the median of the
# same run with /NOLOOK, divided by the lookups; its host calls are the
# system calls of one such run less those of the /NOLOOK run (strace -c -f),
# under Wine with those of the wineserver and Wine's own processes, which
# the run starts and strace follows.
#
# usage: bench/host_lookups.sh [--dir DIR] PROGRAM...
#   PROGRAM     a Linux tarnvek, or a tarnvek.exe (run under Wine); each
#               Windows program is set against the Linux one named last
#               before it: LINUX WINDOWS... [LINUX WINDOWS...]
#   --dir DIR   keep the generated data and the Wine prefix in DIR
# environment:
#   RUNS=7      rounds (each program once a round, with and without lookups)
#   PIN=CPUS    run everything on these processors (taskset -c), wineserver
#               included; unset: wherever the kernel puts it
#   WINE=...    the Wine loader (default: wine64 for a 64-bit program,
#               wine for a 32-bit one, from /usr/lib/wine)
#   CALLS=0     leaves out the system call counts (strace slows a Wine run
#               of the old program to some minutes)
set -euo pipefail

bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$bench/.." && pwd)
runs=${RUNS:-7}
pin=${PIN:-}
dir=
programs=()

while [ $# -gt 0 ]; do
  case $1 in
    --dir) dir=${2:?--dir needs a directory}; shift 2 ;;
    --dir=*) dir=${1#--dir=}; shift ;;
    -h|--help) sed -n '2,23p' "$0"; exit 0 ;;
    -*) echo "host_lookups.sh: unknown option $1" >&2; exit 2 ;;
    *) programs+=("$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"); shift ;;
  esac
done
[ ${#programs[@]} -gt 0 ] || { sed -n '2,23p' "$0"; exit 2; }

if [ -z "$dir" ]; then
  dir=$(mktemp -d "${TMPDIR:-/tmp}/tarnvek-lookups.XXXXXX")
  trap 'wineserver -k 2>/dev/null || true; rm -rf "$dir"' EXIT
else
  trap 'wineserver -k 2>/dev/null || true' EXIT
fi
mkdir -p "$dir/out"
dir=$(cd "$dir" && pwd)
drive=$dir/c
nl=$drive/FD/NODELIST
lookups=10000

# --- the tree: C:\FD\SETUP.FD, a 60,000-line nodelist, 10,000 lookups ----
stamp="$(cat "$bench/gen_lookup.awk" "$repo/examples/make_setup_fd.sh" | cksum)"
if [ "$(cat "$dir/STAMP" 2>/dev/null)" != "$stamp" ]; then
  echo "generating data in $dir"
  rm -rf "$drive"
  mkdir -p "$nl"
  # shellcheck disable=SC1003 # a DOS path ends in a backslash
  "$repo/examples/make_setup_fd.sh" "$drive/FD/SETUP.FD" 'C:\FD\NODELIST\' 'Bench Sysop'
  awk -v lines=60000 -v bosses=$lookups -v missing=10 \
    -v nodelist="$nl/NODELIST.351" -v pointlist="$nl/LOOK.123" \
    -v expected="$dir/LOOK.expected" -f "$bench/gen_lookup.awk"
  echo "$stamp" >"$dir/STAMP"
fi

pinned=()
[ -n "$pin" ] && pinned=(taskset -c "$pin")

# --- Wine ---------------------------------------------------------------
export WINEPREFIX=$dir/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
loader_of() {  # the Wine loader for a program
  if [ -n "${WINE:-}" ]; then echo "$WINE"; return; fi
  if file -b "$1" 2>/dev/null | grep -q 'x86-64'; then
    echo /usr/lib/wine/wine64
  else
    echo /usr/lib/wine/wine
  fi
}
have_wine=no
for program in "${programs[@]}"; do
  if [[ $program == *.exe ]]; then
    command -v wineserver >/dev/null || { echo "host_lookups.sh: no Wine" >&2; exit 2; }
    have_wine=yes
  fi
done
# One server for all timed runs, started where the runs are pinned, so
# that no run pays for its start.
start_server() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  "${pinned[@]}" wineserver -p
}
if [ $have_wine = yes ]; then
  if [ ! -d "$WINEPREFIX" ]; then
    echo "making the Wine prefix $WINEPREFIX"
    "${pinned[@]}" /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
  fi
  start_server
fi
# Drive C: is the tree, as Windows names it through Wine's Z: (/).
windows_drive="Z:${drive//\//\\}"

# run_once PROGRAM ARGS...: one run from C:\, its wall seconds on stdout;
# a failed run, output on standard error, or a wrong FDPOINT.PVT is noted.
problems=()
run_once() {
  local program=$1 start end status=0
  shift
  local cmd=(env FD='C:\FD' TARNVEK_DRIVE_C="$drive" TARNVEK_SCREEN=snapshot "$program" "$@")
  if [[ $program == *.exe ]]; then
    cmd=(env FD='C:\FD' TARNVEK_DRIVE_C="$windows_drive" TARNVEK_SCREEN=snapshot
         "$(loader_of "$program")" "$program" "$@")
  fi
  rm -f "$drive/TARNVEK.LOG" "$nl/FDPOINT.PVT"
  start=$EPOCHREALTIME
  (cd "$drive" && "${pinned[@]}" "${cmd[@]}" >"$dir/out/screen" 2>"$dir/out/err") || status=$?
  end=$EPOCHREALTIME
  [ $status = 0 ] || problems+=("$(basename "$program") $*: exit status $status")
  [ -s "$dir/out/err" ] && problems+=("$(basename "$program") $*: $(head -c 200 "$dir/out/err")")
  if [ "$1" = /I=LOOK ] &&
    ! grep '^Boss' "$nl/FDPOINT.PVT" 2>/dev/null | tr -d '\r' | cmp -s - "$dir/LOOK.expected"; then
    problems+=("$(basename "$program") $*: boss records differ from LOOK.expected")
  fi
  awk -v s="${start/,/.}" -v e="${end/,/.}" 'BEGIN { printf "%.6f\n", e - s }'
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
  END { printf "%.6f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "timing ${#programs[@]} programs, $runs rounds${pin:+, on CPUs $pin}"
declare -A look nolook
for ((round = 1; round <= runs; round++)); do
  for i in "${!programs[@]}"; do
    look[$i]+=" $(run_once "${programs[$i]}" /I=LOOK)"
    nolook[$i]+=" $(run_once "${programs[$i]}" /NOLOOK /I=LOOK)"
  done
done

# --- host calls -----------------------------------------------------------
# calls PROGRAM ARGS...: the system calls of one run, every process counted;
# under Wine a fresh wineserver is traced beside it and counted too.
calls() {
  local program=$1 total
  shift
  if [ "${CALLS:-1}" = 0 ] || ! command -v strace >/dev/null; then
    echo 0
    return
  fi
  rm -f "$drive/TARNVEK.LOG" "$nl/FDPOINT.PVT" "$dir/out/strace.program"
  if [[ $program == *.exe ]]; then
    # No server running: the program starts its own, which strace follows
    # with the rest, and which ends a few seconds after the program.
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    (cd "$drive" && env FD='C:\FD' TARNVEK_DRIVE_C="$windows_drive" TARNVEK_SCREEN=snapshot \
      "${pinned[@]}" strace -c -f -o "$dir/out/strace.program" \
      "$(loader_of "$program")" "$program" "$@" >/dev/null 2>&1) || true
  else
    (cd "$drive" && env FD='C:\FD' TARNVEK_DRIVE_C="$drive" TARNVEK_SCREEN=snapshot \
      "${pinned[@]}" strace -c -f -o "$dir/out/strace.program" "$program" "$@" \
      >/dev/null 2>&1) || true
  fi
  awk '$NF == "total" { print $4 }' "$dir/out/strace.program"
}
declare -A calls_look calls_nolook
echo "counting system calls (strace -c -f), one run of each" >&2
for i in "${!programs[@]}"; do
  calls_look[$i]=$(calls "${programs[$i]}" /I=LOOK)
  calls_nolook[$i]=$(calls "${programs[$i]}" /NOLOOK /I=LOOK)
done

# --- report -------------------------------------------------------------
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
echo
echo "tarnvek lookups by host, $(date '+%Y-%m-%d'), ${cpu:-unknown CPU}, $(nproc) CPUs${pin:+, pinned to $pin}"
echo "$lookups lookups in a 60,000-line nodelist; medians of $runs runs"
echo
printf '%-44s %9s %9s %10s %10s %7s\n' program lookups /NOLOOK "ms/lookup" "calls/lkp" ratio
base=
for i in "${!programs[@]}"; do
  # shellcheck disable=SC2086 # the runs' figures, one word each
  with=$(median ${look[$i]})
  # shellcheck disable=SC2086
  without=$(median ${nolook[$i]})
  per=$(awk -v a="$with" -v b="$without" -v n=$lookups 'BEGIN { printf "%.4f", (a - b) / n * 1000 }')
  [[ ${programs[$i]} != *.exe ]] && base=$per
  ratio=$(awk -v p="$per" -v b="${base:-0}" 'BEGIN { if (b > 0) printf "%.1f", p / b; else printf "-" }')
  name=${programs[$i]#"$repo"/}
  [[ ${programs[$i]} == *.exe ]] && name="$name (Wine)"
  printf '%-44s %8.3fs %8.3fs %10s %10s %7s\n' "$name" "$with" "$without" "$per" \
    "$(awk -v a="${calls_look[$i]}" -v b="${calls_nolook[$i]}" -v n=$lookups \
       'BEGIN { printf "%.1f", (a - b) / n }')" "$ratio"
done
echo
echo "ratio: ms per lookup against the Linux program named last before it"
if [ ${#problems[@]} -eq 0 ]; then
  echo "checks: every run exited 0 with nothing on standard error; boss records as expected"
else
  echo "checks: PROBLEMS"
  printf '  %s\n' "${problems[@]}" | sort | uniq -c
  exit 1
fi
