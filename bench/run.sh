#!/usr/bin/env bash
# run.sh: benchmarks the real tarnvek executable on generated FrontDoor
# installations: conversion throughput and peak memory (snapshot screen and
# live screen in a pseudo-terminal) beside cat and a plain awk rewrite of
# the same list, nodelist lookups, system calls per MB and per lookup
# (strace -c -f), and memory against list size up to 10,000,000 points.
# Prints one table; every time is the best of RUNS runs.
#
# usage: bench/run.sh [--dir DIR]
#   --dir DIR   keep the generated data in DIR and reuse it on the next run
#               (default: a temporary directory, removed at the end)
# environment:
#   TARNVEK=/path/to/tarnvek   the binary (default build/tarnvek, built as
#                              Release when missing)
#   RUNS=3                     runs per case
#   HUGE=0                     leaves out the 10,000,000-point list (700 MB
#                              of data, some 40 s to generate)
#   REALDATA=DIR               holds nodelists/NODELIST.362 for the real-
#                              nodelist case (default ../shared/realdata)
set -euo pipefail

bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$bench/.." && pwd)
runs=${RUNS:-3}
huge=${HUGE:-1}
realdata=${REALDATA:-$repo/../shared/realdata}
dir=

while [ $# -gt 0 ]; do
  case $1 in
    --dir) dir=${2:?--dir needs a directory}; shift 2 ;;
    --dir=*) dir=${1#--dir=}; shift ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

# --- the binary ---------------------------------------------------------
if [ -n "${TARNVEK:-}" ]; then
  tarnvek=$TARNVEK
  [ -x "$tarnvek" ] || { echo "run.sh: TARNVEK=$tarnvek is not executable" >&2; exit 2; }
else
  tarnvek=$repo/build/tarnvek
  if [ ! -x "$tarnvek" ]; then
    echo "building $tarnvek (Release)"
    cmake -S "$repo" -B "$repo/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$repo/build" -j --target tarnvek >/dev/null
  fi
  cache=$repo/build/CMakeCache.txt
  if [ -f "$cache" ] && grep -Eq '^(CMAKE_BUILD_TYPE:STRING=(Debug|RelWithDebInfo|MinSizeRel)|TARNVEK_SANITIZE:BOOL=ON)' "$cache"; then
    echo "warning: $repo/build is not a plain Release build, so the figures are" \
      "slow; rebuild it with -DCMAKE_BUILD_TYPE=Release or set TARNVEK" >&2
  fi
fi
tarnvek=$(cd "$(dirname "$tarnvek")" && pwd)/$(basename "$tarnvek")

# --- the data -----------------------------------------------------------
if [ -z "$dir" ]; then
  dir=$(mktemp -d "${TMPDIR:-/tmp}/tarnvek-bench.XXXXXX")
  trap 'rm -rf "$dir"' EXIT
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
drive=$dir/c           # drive C:
nl=$drive/FD/NODELIST  # C:\FD\NODELIST\, the synthetic nodelist directory
rnl=$drive/FDREAL/NODELIST
realnodelist=$realdata/nodelists/NODELIST.362

big_points=1000000 big_bosses=50000
small_points=100000 small_bosses=5000
huge_points=10000000 huge_bosses=500000
nl_lines=60000 look_bosses=10000 look_missing=10

stamp="$(cat "$bench"/gen_*.awk "$repo/examples/make_setup_fd.sh" | cksum) \
$big_points $big_bosses $small_points $small_bosses $nl_lines $look_bosses $look_missing"
if [ "$(cat "$dir/STAMP" 2>/dev/null)" != "$stamp" ]; then
  echo "generating data in $dir"
  rm -rf "$drive" "$dir/STAMP" "$dir/HUGE.records"
  mkdir -p "$nl" "$dir/out"
  # shellcheck disable=SC1003 # a DOS path ends in a backslash
  "$repo/examples/make_setup_fd.sh" "$drive/FD/SETUP.FD" 'C:\FD\NODELIST\' 'Bench Sysop'
  awk -v points=$big_points -v bosses=$big_bosses -v records="$dir/BIG.records" \
    -f "$bench/gen_pointlist.awk" >"$nl/BIG.123"
  awk -v points=$small_points -v bosses=$small_bosses -v records="$dir/SMALL.records" \
    -f "$bench/gen_pointlist.awk" >"$nl/SMALL.123"
  awk -v lines=$nl_lines -v bosses=$look_bosses -v missing=$look_missing \
    -v nodelist="$nl/NODELIST.351" -v pointlist="$nl/LOOK.123" \
    -v expected="$dir/LOOK.expected" -f "$bench/gen_lookup.awk"
  # One boss whose phone is in no line: its lookup reads the whole nodelist.
  printf '%s\r\n' 'Zone,2,One_Lookup,Stade,Malin_Ostervold,49-4141-5550046,9600,CM' \
    'Host,20000,0/0,Stade,Lone_Boss,99-999-9999999,9600,CM' \
    ',1,0/0.1,Stade,Lone_Point,-Unpublished-,9600,' >"$nl/ONE.123"
  echo "$stamp" >"$dir/STAMP"
fi
mkdir -p "$dir/out"
if [ "$huge" = 1 ] && [ ! -f "$dir/HUGE.records" ]; then
  echo "generating the $huge_points-point list in $dir"
  awk -v points=$huge_points -v bosses=$huge_bosses -v records="$dir/HUGE.records.new" \
    -f "$bench/gen_pointlist.awk" >"$nl/HUGE.123"
  mv "$dir/HUGE.records.new" "$dir/HUGE.records"
fi
if [ -f "$realnodelist" ] && [ ! -f "$rnl/REAL.123" ]; then
  mkdir -p "$rnl"
  # shellcheck disable=SC1003 # a DOS path ends in a backslash
  "$repo/examples/make_setup_fd.sh" "$drive/FDREAL/SETUP.FD" 'C:\FDREAL\NODELIST\' 'Bench Sysop'
  cp "$realnodelist" "$rnl/NODELIST.362"
  awk -v bosses=$look_bosses -v missing=$look_missing -v pointlist="$rnl/REAL.123" \
    -v expected="$dir/REAL.expected" -f "$bench/gen_real_lookup.awk" "$rnl/NODELIST.362"
fi

# --- running ------------------------------------------------------------
problems=()
have_script=no
command -v script >/dev/null 2>&1 && have_script=yes

# run_case NAME MODE FD ARGS...: case_runs runs of the program from C:\,
# keeping the best wall time and the largest max RSS in best_wall and
# worst_rss. MODE plain runs ARGS as a command of its own (FD unused).
# The run must end with status $expect_status (0 unless set) and say
# nothing on standard error but the bosses the data leave out and, for a
# run of them alone, that it gave no line for FDPOINT.PVT.
case_runs=$runs
expect_status=0
expected_lines='^tarnvek: warning: (.* left out with its [0-9]+ point lines \(.*\)|[0-9]+ more bosses left out \(the log names them\)|the run gave no line for FDPOINT\.PVT|FDPOINT\.PVT is left as it was)$'
run_case() {
  local name=$1 mode=$2 fd=$3
  shift 3
  local i wall rss status
  best_wall="" worst_rss=0
  for ((i = 1; i <= case_runs; i++)); do
    # A stale output must not pass for this run's.
    rm -f "$drive/TARNVEK.LOG" "$nl/FDPOINT.PVT" "$rnl/FDPOINT.PVT" "$dir/out/$name.m"
    # The program syncs what it writes; on ext4 that also writes out what
    # earlier runs left unwritten, so each run starts with nothing pending.
    sync
    local cmd=(env FD="$fd" TARNVEK_DRIVE_C="$drive" TARNVEK_SCREEN="$mode"
               TERM=xterm "$tarnvek" "$@")
    if [ "$mode" = plain ]; then
      # A yardstick command, not the program: no environment of its own.
      cmd=("$@")
    fi
    if [ "$mode" = live ]; then
      # script(1) gives the program a pseudo-terminal as standard output.
      (cd "$drive" && SHELL=$BASH script -qfc \
        "$(printf '%q ' "$bench/measure.sh" "$dir/out/$name.m" "${cmd[@]}") 2>$(printf '%q' "$dir/out/$name.err")" \
        /dev/null </dev/null >"$dir/out/$name.screen") || true
    else
      (cd "$drive" && "$bench/measure.sh" "$dir/out/$name.m" "${cmd[@]}" \
        >"$dir/out/$name.screen" 2>"$dir/out/$name.err") || true
    fi
    if [ ! -s "$dir/out/$name.m" ]; then
      problems+=("$name: not measured (run $i): $(head -c 200 "$dir/out/$name.screen")")
      continue
    fi
    read -r wall rss status <"$dir/out/$name.m"
    [ "$status" = "$expect_status" ] || problems+=("$name: exit status $status (run $i)")
    local unexpected
    unexpected=$(grep -Ev "$expected_lines" "$dir/out/$name.err" | head -c 200 || true)
    [ -n "$unexpected" ] && problems+=("$name: standard error: $unexpected")
    if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then
      best_wall=$wall
    fi
    [ "$rss" -gt "$worst_rss" ] && worst_rss=$rss
  done
  best_wall=${best_wall:-0}
  cp "$drive/TARNVEK.LOG" "$dir/out/$name.log" 2>/dev/null || true
}

# check_lines NAME FILE COUNT: the output must hold COUNT lines.
check_lines() {
  local got
  if [ ! -f "$2" ]; then
    problems+=("$1: no FDPOINT.PVT, expected $3 lines")
    return
  fi
  got=$(wc -l <"$2" | tr -d ' ')
  [ "$got" = "$3" ] || problems+=("$1: FDPOINT.PVT has $got lines, expected $3")
}

# check_bosses NAME FILE EXPECTED: the boss records must be the expected ones.
check_bosses() {
  local first
  if ! grep '^Boss' "$2" 2>/dev/null | tr -d '\r' | cmp -s - "$3"; then
    first=$( { grep '^Boss' "$2" 2>/dev/null || true; } | tr -d '\r' | { diff - "$3" || true; } | sed -n 2p)
    problems+=("$1: boss records differ from $3 (first difference: $first)")
  fi
}

size() { wc -c <"$1" | tr -d ' '; }
mb() { awk -v b="$1" 'BEGIN { printf "%.1f MB", b / 1e6 }'; }
secs() { awk -v s="$1" 'BEGIN { printf "%.3f s", s }'; }
kb_mb() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
rate() { awk -v n="$1" -v s="$2" -v u="$3" 'BEGIN { if (s > 0) printf "%.1f %s", n / s, u; else printf "n/a" }'; }
# num N: N with thousands separators, whatever the locale.
num() { awk -v n="$1" 'BEGIN { s = sprintf("%.0f", n)
  while (s ~ /[0-9][0-9][0-9][0-9]/) sub(/[0-9][0-9][0-9]($|,)/, ",&", s)
  print s }'; }
per_second() {
  if awk -v s="$2" 'BEGIN { exit !(s > 0) }'; then
    echo "$(num "$(awk -v n="$1" -v s="$2" 'BEGIN { print n / s }')") $3"
  else
    echo n/a
  fi
}

rows=()
row() { rows+=("$(printf '%-46s %10s %10s %20s %9s' "$@")"); }

echo "running each case $runs times"

big_size=$(size "$nl/BIG.123")
# The conversion itself (/NOLOOK, so the unusable bosses are logged, not
# looked up) and its yardsticks, cat copying the same bytes to a file and a
# plain awk rewrite of the list into the records' shapes, in turn, so that
# the machine's drift touches all three alike.
min_of() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }
big_wall= cat_wall= sync_wall= awk_wall= big_rss=0 cat_rss=0 awk_rss=0
cat_pairs=() sync_pairs=() awk_pairs=()
case_runs=1
for ((round = 1; round <= runs; round++)); do
  run_case big snapshot 'C:\FD' /NOLOOK /I=BIG
  check_lines big "$nl/FDPOINT.PVT" "$(cat "$dir/BIG.records")"
  round_wall=$best_wall
  big_wall=$(min_of "$big_wall" "$best_wall")
  [ "$worst_rss" -gt "$big_rss" ] && big_rss=$worst_rss
  run_case cat plain '' sh -c 'exec cat "$1" >"$2"' sh "$nl/BIG.123" "$dir/out/cat.copy"
  cat_wall=$(min_of "$cat_wall" "$best_wall")
  cat_pairs+=("$(awk -v a="$round_wall" -v b="$best_wall" 'BEGIN { if (b > 0) print a / b }')")
  [ "$worst_rss" -gt "$cat_rss" ] && cat_rss=$worst_rss
  # The conversion makes FDPOINT.PVT durable (fsync) before it closes it;
  # cat does not, so the same copy made durable stands beside it.
  run_case catsync plain '' dd if="$nl/BIG.123" of="$dir/out/sync.copy" bs=1M conv=fsync status=none
  sync_wall=$(min_of "$sync_wall" "$best_wall")
  sync_pairs+=("$(awk -v a="$round_wall" -v b="$best_wall" 'BEGIN { if (b > 0) print a / b }')")
  run_case awk plain '' sh -c 'exec awk -F, -f "$1" "$2" >"$3"' sh \
    "$bench/plain_rewrite.awk" "$nl/BIG.123" "$dir/out/awk.copy"
  awk_wall=$(min_of "$awk_wall" "$best_wall")
  awk_pairs+=("$(awk -v a="$round_wall" -v b="$best_wall" 'BEGIN { if (b > 0) print a / b }')")
  [ "$worst_rss" -gt "$awk_rss" ] && awk_rss=$worst_rss
done
case_runs=$runs
rm -f "$dir/out/cat.copy" "$dir/out/sync.copy" "$dir/out/awk.copy"
row "(a) convert $(num $big_points) points, snapshot" "$(mb "$big_size")" \
  "$(secs "$big_wall")" "$(rate "${big_size}e-6" "$big_wall" MB/s)" "$(kb_mb "$big_rss")"
row "    cat of the same list to a file" "" "$(secs "$cat_wall")" \
  "$(rate "${big_size}e-6" "$cat_wall" MB/s)" "$(kb_mb "$cat_rss")"
row "    the same copy made durable (dd conv=fsync)" "" "$(secs "$sync_wall")" \
  "$(rate "${big_size}e-6" "$sync_wall" MB/s)" ""
row "    plain awk rewrite of the same list" "" "$(secs "$awk_wall")" \
  "$(rate "${big_size}e-6" "$awk_wall" MB/s)" "$(kb_mb "$awk_rss")"

live_wall=
if [ $have_script = yes ]; then
  run_case live live 'C:\FD' /NOLOOK /I=BIG
  check_lines live "$nl/FDPOINT.PVT" "$(cat "$dir/BIG.records")"
  live_wall=$best_wall
  row "(b) convert $(num $big_points) points, live in a pty" "$(mb "$big_size")" \
    "$(secs "$best_wall")" "$(rate "${big_size}e-6" "$best_wall" MB/s)" "$(kb_mb "$worst_rss")"
else
  row "(b) live in a pty: skipped, no script(1)" "" "" "" ""
fi

hits=$(wc -l <"$dir/LOOK.expected" | tr -d ' ')
run_case look snapshot 'C:\FD' /I=LOOK
check_bosses look "$nl/FDPOINT.PVT" "$dir/LOOK.expected"
check_lines look "$nl/FDPOINT.PVT" $((3 * hits))
look_wall=$best_wall
row "(c) $(num $look_bosses) lookups, $(num $nl_lines)-line nodelist" "$(mb "$(size "$nl/LOOK.123")")" \
  "$(secs "$look_wall")" "$(per_second $look_bosses "$look_wall" lookups/s)" "$(kb_mb "$worst_rss")"

# Every boss left out: the run gives no line and keeps the old file.
expect_status=1
run_case nolook snapshot 'C:\FD' /NOLOOK /I=LOOK
[ -e "$nl/FDPOINT.PVT" ] && problems+=("nolook: a FDPOINT.PVT of a run without a line")
nolook_wall=$best_wall
row "    the same pointlist with /NOLOOK" "" "$(secs "$nolook_wall")" "" "$(kb_mb "$worst_rss")"

# Two runs of some 20 ms whose difference is wanted: a few more runs
# steady the minimum.
case_runs=$((runs > 5 ? runs : 5))
run_case one snapshot 'C:\FD' /I=ONE
one_wall=$best_wall
run_case onenolook snapshot 'C:\FD' /NOLOOK /I=ONE
case_runs=$runs
expect_status=0
pass_wall=$(awk -v a="$one_wall" -v b="$best_wall" 'BEGIN { printf "%.6f", a - b }')
row "    1 lookup reading all the nodelist (*)" "" "$(secs "$pass_wall")" "" ""

run_case small snapshot 'C:\FD' /NOLOOK /I=SMALL
check_lines small "$nl/FDPOINT.PVT" "$(cat "$dir/SMALL.records")"
row "(d) convert $(num $small_points) points, snapshot" "$(mb "$(size "$nl/SMALL.123")")" \
  "$(secs "$best_wall")" "$(rate "$(size "$nl/SMALL.123")e-6" "$best_wall" MB/s)" "$(kb_mb "$worst_rss")"
small_rss=$worst_rss

huge_rss=
if [ "$huge" = 1 ]; then
  # One run: the peak memory is what counts here.
  case_runs=1
  run_case huge snapshot 'C:\FD' /NOLOOK /I=HUGE
  case_runs=$runs
  check_lines huge "$nl/FDPOINT.PVT" "$(cat "$dir/HUGE.records")"
  huge_rss=$worst_rss
  row "    convert $(num $huge_points) points, 1 run" "$(mb "$(size "$nl/HUGE.123")")" \
    "$(secs "$best_wall")" "$(rate "$(size "$nl/HUGE.123")e-6" "$best_wall" MB/s)" "$(kb_mb "$huge_rss")"
  rm -f "$nl/FDPOINT.PVT"
fi

if [ -f "$rnl/REAL.123" ]; then
  real_hits=$(wc -l <"$dir/REAL.expected" | tr -d ' ')
  run_case real snapshot 'C:\FDREAL' /I=REAL
  check_bosses real "$rnl/FDPOINT.PVT" "$dir/REAL.expected"
  check_lines real "$rnl/FDPOINT.PVT" $((2 * real_hits))
  row "(e) $(num $look_bosses) lookups, real NODELIST.362" "$(mb "$(size "$rnl/REAL.123")")" \
    "$(secs "$best_wall")" "$(per_second $look_bosses "$best_wall" lookups/s)" "$(kb_mb "$worst_rss")"
else
  row "(e) real nodelist: skipped, no $realnodelist" "" "" "" ""
fi

# --- system calls -------------------------------------------------------
# syscalls FD ARGS...: the number of system calls of one run, every process
# counted (strace -c -f), start-up included.
have_strace=no
command -v strace >/dev/null 2>&1 && have_strace=yes
syscalls() {
  local fd=$1
  shift
  rm -f "$drive/TARNVEK.LOG" "$nl/FDPOINT.PVT"
  (cd "$drive" && env FD="$fd" TARNVEK_DRIVE_C="$drive" TARNVEK_SCREEN=snapshot \
    strace -c -f -o "$dir/out/strace.txt" "$tarnvek" "$@" >/dev/null 2>&1) || true
  awk '$NF == "total" { print $4 }' "$dir/out/strace.txt"
}
if [ $have_strace = yes ]; then
  calls_big=$(syscalls 'C:\FD' /NOLOOK /I=BIG)
  calls_look=$(syscalls 'C:\FD' /I=LOOK)
  calls_nolook=$(syscalls 'C:\FD' /NOLOOK /I=LOOK)
fi

# --- report -------------------------------------------------------------
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
echo
echo "tarnvek benchmark, $(date '+%Y-%m-%d'), ${cpu:-unknown CPU}, $(nproc 2>/dev/null || echo ?) CPUs"
echo "binary: $tarnvek; best wall time of $runs runs, largest max RSS"
echo
printf '%-46s %10s %10s %20s %9s\n' case input wall rate "max RSS"
printf '%s\n' "${rows[@]}"
echo
echo "(*) a pointlist of one boss whose phone is in no nodelist line, less the"
echo "    same run with /NOLOOK: the cost of reading the whole nodelist once"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0 && b > 0) printf "%.2f", a / b; else printf "n/a" }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR) printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; else printf "n/a" }'; }
echo "conversion against cat: $(ratio "$big_wall" "$cat_wall")x cat," \
  "$(ratio "$big_wall" "$awk_wall")x the awk rewrite (snapshot, best against best)"
echo "                        $(median "${cat_pairs[@]}")x cat," \
  "$(median "${awk_pairs[@]}")x the awk rewrite (snapshot, median of the $runs rounds)"
echo "                        $(ratio "$big_wall" "$sync_wall")x, median $(median "${sync_pairs[@]}")x the durable copy (dd conv=fsync)"
if [ -n "$live_wall" ]; then
  echo "                        $(ratio "$live_wall" "$cat_wall")x cat," \
    "$(ratio "$live_wall" "$awk_wall")x the awk rewrite (live)"
fi
if [ $have_strace = yes ]; then
  awk -v c="$calls_big" -v b="$big_size" -v l="$calls_look" -v n="$calls_nolook" -v k=$look_bosses 'BEGIN {
    printf "system calls: %d converting %.1f MB with /NOLOOK, %.1f per MB;\n", c, b / 1e6, c / (b / 1e6)
    printf "              %d with the %d lookups, %d with /NOLOOK, %.1f per lookup\n", l, k, n, (l - n) / k }'
else
  echo "system calls: not counted, no strace"
fi
echo "memory: max RSS $(kb_mb "$small_rss") at $(num $small_points) points," \
  "$(kb_mb "$big_rss") at $(num $big_points) points" \
  "($(awk -v s="$small_rss" -v b="$big_rss" 'BEGIN { if (s > 0) printf "x%.2f", b / s; else printf "n/a" }') for 10 times the list)${huge_rss:+,}" \
  "${huge_rss:+$(kb_mb "$huge_rss") at $(num $huge_points) points}"
awk -v l="$look_wall" -v n="$nolook_wall" -v p="$pass_wall" -v k=$look_bosses -v kn="$(num $look_bosses)" 'BEGIN {
  extra = l - n
  printf "lookups: %.3f s more than /NOLOOK for all %s, %.1f us each", extra, kn, extra / k * 1e6
  if (p > 0.0005) printf ";\n         %.1f times the cost of reading the nodelist once", extra / p
  printf "\n" }'
if [ ${#problems[@]} -eq 0 ]; then
  echo "checks: every run ended with its status, telling only of the bosses left out; outputs as expected"
else
  echo "checks: PROBLEMS"
  printf '  %s\n' "${problems[@]}"
  exit 1
fi
