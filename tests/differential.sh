#!/usr/bin/env bash
# tests/differential.sh: runs two builds of tarnvek over the same scenarios
# and compares, byte for byte, what each leaves behind: every file of the
# drive tree (FDPOINT.PVT, leftovers, the run logs with their clock
# masked), standard output (the snapshot, its clock masked), standard error
# and the exit status. For a change that must not change what the program
# does: build the program before it and after it, and run both here.
#
# usage: tests/differential.sh [--keep DIR] [--only REGEX] BEFORE AFTER
#   BEFORE, AFTER  the two tarnvek executables
#   --keep DIR     work in DIR and leave it there (default: a temporary
#                  directory, removed at the end)
#   --only REGEX   only the scenarios whose names match REGEX
#   --list         names the scenarios and ends
# Exits 0 when every scenario gave the same bytes, 1 when one differed.
#
# What it needs: bash, awk, GNU sed, cmp and sha256sum. strace for the scenarios
# stopped by a signal at a chosen system call, python3 for those in which
# another program holds a file under the sharing protocol; without them
# those scenarios are named as left out.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work= only= list=no
while [ $# -gt 0 ]; do
  case $1 in
    --keep) work=${2:?--keep needs a directory}; shift 2 ;;
    --only) only=${2:?--only needs a pattern}; shift 2 ;;
    --list) list=yes; shift ;;
    -h | --help) sed -n '2,20p' "$0"; exit 0 ;;
    -*) echo "differential.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ "$list" = no ]; then
  [ $# -eq 2 ] || { echo "usage: tests/differential.sh [--keep DIR] [--only REGEX] BEFORE AFTER" >&2; exit 2; }
  absolute() { (cd "$(dirname "$1")" && echo "$(pwd)/$(basename "$1")"); }
  before=$(absolute "$1")
  after=$(absolute "$2")
  for program in "$before" "$after"; do
    [ -x "$program" ] || { echo "differential.sh: $program is not executable" >&2; exit 2; }
  done
fi

if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/tarnvek-differential.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)
# Both builds run in the very same place, so that even a host path in a
# message is the same.
tree=$work/tree
drive=$tree/c
nl=$drive/FD/NODELIST
data=$work/data

have_strace=no have_python=no
command -v strace >/dev/null 2>&1 && have_strace=yes
command -v python3 >/dev/null 2>&1 && have_python=yes

# --- the data, made once ------------------------------------------------
make_data() {
  [ -f "$data/READY" ] && return
  rm -rf "$data"
  mkdir -p "$data"
  awk -v points=100000 -v bosses=5000 -f "$repo/bench/gen_pointlist.awk" >"$data/SMALL.123"
  awk -v points=1000000 -v bosses=50000 -f "$repo/bench/gen_pointlist.awk" >"$data/BIG.123"
  awk -v lines=60000 -v bosses=10000 -v missing=10 -v nodelist="$data/NODELIST.351" \
    -v pointlist="$data/LOOK.123" -v expected="$data/LOOK.expected" \
    -f "$repo/bench/gen_lookup.awk"
  touch "$data/READY"
}

# --- building blocks of the scenarios -----------------------------------
# dos LINE...: the lines with CR LF.
dos() { printf '%s\r\n' "$@"; }

# put PATH: standard input into PATH below drive C:.
put() {
  mkdir -p "$(dirname "$drive/$1")"
  cat >"$drive/$1"
}

# install [NODELIST-PATH [SYSOP]]: FrontDoor's directory C:\FD with its
# setup file and an empty nodelist directory.
install() {
  mkdir -p "$nl"
  # shellcheck disable=SC1003 # a DOS path ends in a backslash
  "$repo/examples/make_setup_fd.sh" "$drive/FD/SETUP.FD" "${1:-C:\\FD\\NODELIST\\}" "${2:-Test Sysop}"
}

# example: the sample installation of examples/fd.
example() { cp -R "$repo/examples/fd/." "$drive/"; }

# copy NAME [AS]: a file of the generated data into the nodelist directory.
copy() { cp "$data/$1" "$nl/${2:-$1}"; }

points_list() {
  dos ";A Pointlist for day 123" \
    "Zone,2,Europe,Bremen,Zone_Coord,49-421-1,9600,CM" \
    "Host,24370,240/5,Stade,Boss_One,49-4141-1,9600,CM" \
    ",1,Point_One,Stade,Jo_Doe,49-4141-2,9600,CM" \
    ",2,Point_Two,Jork,Al_Roe,-Unpublished-,2400," \
    "Host,24371,2:240/7,Horneburg,Boss_Two,49-4163-1,9600,CM,Hold" \
    ",1,Point_Three,Horneburg,Ute_Poe,-Unpublished-,9600,V32b"
}

# The settings of one run, set by a scenario before it calls tv.
reset_run() {
  start=$drive           # the host directory the program starts in
  fd='C:\FD'             # FD, or "unset"
  screen=snapshot        # TARNVEK_SCREEN
  extra=()               # more VAR=value for the environment
  wrap=()                # words before the program (strace)
  file_limit=            # ulimit -f, in 1024-byte blocks
  held=()                # host files another program holds meanwhile
}

# hold FILE...: files another program holds, under the sharing protocol,
# with every access and every denial, while the run lasts.
hold() { held+=("$@"); }

# at_call SYSCALL N [SIGNAL [HOST-PATH]]: the run gets SIGNAL (SIGTERM) as
# it makes its Nth call of SYSCALL (on HOST-PATH).
at_call() {
  wrap=(strace -f -qq -o /dev/null -e "trace=$1" -e "inject=$1:signal=${3:-SIGTERM}:when=$2")
  [ -n "${4:-}" ] && wrap+=(-P "$4")
  wrap+=(--)
}

# The holder: shared locks on the four sharing bytes, which are what an
# open that reads, writes and denies both takes; "held" once they are.
holder_program='
import fcntl, os, sys
fds = []
for name in sys.argv[1:]:
    fd = os.open(name, os.O_RDWR)
    fcntl.lockf(fd, fcntl.LOCK_SH | fcntl.LOCK_NB, 4, 1 << 62, 0)
    fds.append(fd)
print("held", flush=True)
sys.stdin.read()
'

# tv WORD...: runs the program under test with these command words and the
# run settings; its standard output, standard error and exit status go to
# $out.
tv() {
  local environment=(PATH="$PATH" TARNVEK_DRIVE_C="$drive" TARNVEK_SCREEN="$screen")
  [ "$fd" != unset ] && environment+=(FD="$fd")
  environment+=("${extra[@]}")
  local holder_pid=
  if [ ${#held[@]} -gt 0 ]; then
    coproc HOLDER { python3 -c "$holder_program" "${held[@]}"; }
    holder_pid=$HOLDER_PID
    local answer
    read -r answer <&"${HOLDER[0]}"
    [ "$answer" = held ] || { echo "differential.sh: the holder did not hold ${held[*]}" >&2; exit 2; }
  fi
  local status=0
  (
    cd "$start"
    [ -n "$file_limit" ] && ulimit -f "$file_limit"
    exec env -i "${environment[@]}" "${wrap[@]}" "$program" "$@"
  ) </dev/null >"$out/stdout" 2>"$out/stderr" || status=$?
  echo "$status" >"$out/status"
  if [ -n "$holder_pid" ]; then
    kill "$holder_pid" 2>/dev/null || true
    wait "$holder_pid" 2>/dev/null || true
  fi
}

# The clock in a text: times hh:mm:ss, dates mm-dd-yy and mm-dd-yyyy.
mask_clock() {
  LC_ALL=C sed -E -e 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/hh:mm:ss/g' \
    -e 's/[01][0-9]-[0-3][0-9]-[0-9]{2}([0-9]{2})?/mm-dd-yy/g'
}

# dump: what the run left, as one text: every entry of the tree, each file
# whole (a log with its clock masked, a large file by its checksum), then
# the three streams.
dump() {
  local entry
  (cd "$tree" && find . -mindepth 1 -printf '%y %m %P\n' | LC_ALL=C sort) >"$out/tree"
  while IFS= read -r entry; do
    printf '== %s\n' "$entry"
    case $entry in
      *.LOG | *.log | *.Log) mask_clock <"$tree/$entry" ;;
      *)
        # A large file by its checksum: the same bytes, without a copy.
        if [ "$(stat -c %s "$tree/$entry")" -gt 262144 ]; then
          sha256sum <"$tree/$entry"
        else
          cat "$tree/$entry"
        fi
        ;;
    esac
  done < <(cd "$tree" && find . -type f -printf '%P\n' | LC_ALL=C sort) >"$out/files"
  mask_clock <"$out/stdout" >"$out/stdout.masked"
  mask_clock <"$out/stderr" >"$out/stderr.masked"
  rm "$out/stdout" "$out/stderr"
}

# --- the scenarios ------------------------------------------------------
# Each s_NAME makes its drive tree and runs the program once with tv.
scenarios=()
scenario() { scenarios+=("$1"); }

# The sample installation and its switches.
scenario example_zyx;          s_example_zyx() { example; tv /ZYX /I=POINTS; }
scenario example_plain;        s_example_plain() { example; tv /I=POINTS; }
scenario example_up;           s_example_up() { example; tv /ZYX /UP /I=POINTS; }
scenario example_nolook;       s_example_nolook() { example; tv /ZYX /NOLOOK /I=POINTS; }
scenario example_lower_case;   s_example_lower_case() { example; tv /zyx /up /i=points; }
scenario example_no_nodelist;  s_example_no_nodelist() { example; rm "$nl/NODELIST.351"; tv /I=POINTS; }
scenario example_none;         s_example_none() { example; screen=none; tv /ZYX /I=POINTS; }
scenario example_dry_run;      s_example_dry_run() { example; tv --dry-run /ZYX /I=POINTS; }
scenario example_dry_run_none; s_example_dry_run_none() { example; screen=none; tv --DRY-RUN /I=POINTS /I=GONE; }
scenario example_other_log;    s_example_other_log() { example; tv /I=POINTS '/L=C:\FD\RUN.LOG'; }
scenario example_task;         s_example_task() { example; cp "$drive/FD/SETUP.FD" "$drive/FD/SETUP7.FD"; extra=(TASK=7); tv /I=POINTS; }
scenario example_task_switch;  s_example_task_switch() { example; mv "$drive/FD/SETUP.FD" "$drive/FD/SETUP3.FD"; tv /I=POINTS /TASK3; }
scenario example_c_switch;     s_example_c_switch() { example; tv /C /I=POINTS; }
scenario example_in_subdir;    s_example_in_subdir() { example; start=$drive/FD; tv /I=POINTS; }
scenario example_again;        s_example_again() { example; tv /ZYX /I=POINTS; mv "$out/stdout" "$out/first"; tv /ZYX /I=POINTS; cat "$out/first" >>"$out/stdout"; rm "$out/first"; }

# The bench's generated lists: large outputs, many log entries, lookups.
scenario small_nolook;      s_small_nolook() { install; copy SMALL.123; tv /NOLOOK /I=SMALL; }
scenario small_up;          s_small_up() { install; copy SMALL.123; tv /NOLOOK /UP /I=SMALL; }
scenario big_nolook;        s_big_nolook() { install; copy BIG.123; tv /NOLOOK /I=BIG; }
scenario big_twice;         s_big_twice() { install; copy BIG.123; copy SMALL.123; tv /NOLOOK /I=BIG /I=SMALL /I=BIG; }
scenario big_dry_run;       s_big_dry_run() { install; copy BIG.123; tv --dry-run /NOLOOK /I=BIG; }
scenario look_hits;         s_look_hits() { install; copy NODELIST.351; copy LOOK.123; tv /I=LOOK; }
scenario look_zyx;          s_look_zyx() { install; copy NODELIST.351; copy LOOK.123; copy SMALL.123; cp "$repo/examples/fd/FD/NODELIST/Z_PNT_B.350" "$nl/"; tv /ZYX /I=SMALL /I=LOOK; }
scenario small_lookups;     s_small_lookups() { install; copy NODELIST.351; copy SMALL.123; tv /I=SMALL; }
scenario small_no_nodelist; s_small_no_nodelist() { install; copy SMALL.123; tv /I=SMALL; }

# The slots and the lists that are not there.
scenario missing_list;  s_missing_list() { install; tv /I=NOPE; }
scenario one_of_two;    s_one_of_two() { install; points_list | put FD/NODELIST/POINTS.123; tv /I=NOPE /I=POINTS; }
scenario empty_slot;    s_empty_slot() { install; points_list | put FD/NODELIST/A.001; points_list | put FD/NODELIST/B.001; tv /I=A /I= /I=B; }
scenario six_lists;     s_six_lists() { install; points_list | put FD/NODELIST/A.001; tv /I=A /I=A /I=A /I=A /I=A /I=A; }
scenario no_boss_line;  s_no_boss_line() { install; dos ";only" "host,1,2/3,a,b,c,d," | put FD/NODELIST/P.001; tv /I=P; }
scenario empty_list;    s_empty_list() { install; : | put FD/NODELIST/P.001; tv /I=P; }
scenario zyx_only;      s_zyx_only() { install; cp "$repo/examples/fd/FD/NODELIST/Z_PNT_B.350" "$nl/"; tv /ZYX; }
scenario zyx_missing;   s_zyx_missing() { install; points_list | put FD/NODELIST/POINTS.123; tv /ZYX /I=POINTS; }
scenario nothing_named; s_nothing_named() { install; dos old | put FD/NODELIST/FDPOINT.PVT; tv /UP; }
scenario year_end;      s_year_end() { example; cp "$nl/POINTS.352" "$nl/POINTS.002"; cp "$nl/NODELIST.351" "$nl/NODELIST.003"; tv /I=POINTS; }
scenario day_pattern;   s_day_pattern() { example; tv '/I=POIN?S'; }
scenario list_path;     s_list_path() { example; mkdir -p "$drive/LISTS"; mv "$nl/POINTS.352" "$drive/LISTS/"; tv '/I=C:\LISTS\POINTS' /I=..\\..\\LISTS\\NONE; }
scenario words;         s_words() { example; tv /I=POINTS x /UP y /NOLOOK /A /B /C1 /D /E /F /G; }
scenario lists_after_empty_word; s_lists_after_empty_word() { example; tv /I=POINTS q /I=OTHER; }
scenario old_outputs;   s_old_outputs() { example; dos old | put FD/NODELIST/FDPOINT.PVT; dos other | put FD/NODELIST/fdpoint.pvt; dos left | put 'FD/NODELIST/FDPOINT.$$$'; tv /I=POINTS; }
scenario log_cut;       s_log_cut() { example; printf 'an entry cut short' >"$drive/TARNVEK.LOG"; tv /I=POINTS; }
scenario log_kept;      s_log_kept() { example; dos "an old run" >"$drive/TARNVEK.LOG"; tv /I=POINTS; }
scenario odd_lines;     s_odd_lines() {
  install
  printf '\xef\xbb\xbfZone,16,Z,Z,Z,1,2,3\nHost,1,240/5,Stade,Boss,1-2,9600,\r,1,A,B,C,D,300\n\n,2,\x01ctl,B,C,D,300,X\r\nHost,2,16:16:4900/7,x,y,z,9600,Pvt,Down\r\n,1,a,b,c,d,e\x1a,2,junk\r\n' | put FD/NODELIST/P.001
  tv /I=P
}
scenario long_fields;   s_long_fields() {
  install
  local long
  long=$(printf 'x%.0s' $(seq 1 230))
  { dos "Host,1,240/5,Stade,Boss,1-2,9600," ",1,$long,Loc,Sysop,Phone,9600," ",2,N,$long,S,P,B," ",3,N,L,S,P,$long" ",4,N,L,S,P,B,$long" ",$long,N,L,S,P,B,"; } | put FD/NODELIST/P.001
  tv /I=P /UP
}
scenario zero_boss;     s_zero_boss() { install; dos "Host,1,0/0,x,y,z,9600," ",1,A,B,C,D,300," "Host,2,1:0/0,x,y,z,9600," ",2,A,B,C,D,300," | put FD/NODELIST/P.001; tv /NOLOOK /I=P; }

# Help, version and the environment failure.
scenario help_empty;       s_help_empty() { install; tv; }
scenario help_blanks;      s_help_blanks() { install; tv '   '; }
scenario help_switch;      s_help_switch() { install; tv /I=POINTS /H; }
scenario help_question;    s_help_question() { install; tv '/?'; }
scenario help_dash;        s_help_dash() { install; tv -h /I=POINTS; }
scenario help_long;        s_help_long() { install; tv --HELP; }
scenario help_dry_run;     s_help_dry_run() { install; tv --dry-run; }
scenario version;          s_version() { install; tv --version; }
scenario version_short;    s_version_short() { install; tv -V /I=POINTS; }
scenario no_fd;            s_no_fd() { example; fd=unset; tv /I=POINTS; }
scenario short_fd;         s_short_fd() { example; fd=C; tv /I=POINTS; }

# The general failure and the stop inside it.
scenario unmapped_drive;    s_unmapped_drive() { example; fd='Q:\FD'; tv /I=POINTS; }
scenario drive_not_letter;  s_drive_not_letter() { example; fd='1:\FD'; tv /I=POINTS; }
scenario missing_fd_dir;    s_missing_fd_dir() { example; fd='C:\NOFD'; tv /I=POINTS; }
scenario no_setup_file;     s_no_setup_file() { example; rm "$drive/FD/SETUP.FD"; tv /I=POINTS; }
scenario missing_nodelist_dir; s_missing_nodelist_dir() { install 'C:\FD\NONE\'; tv /I=POINTS; }
scenario no_backslash;      s_no_backslash() { install 'C:\FD\NODELIST'; tv /I=POINTS; }
scenario bad_setup_name;    s_bad_setup_name() { example; tv /I=POINTS '/TASK<'; }
scenario c_without_task;    s_c_without_task() { example; tv /C /I=POINTS; }
scenario log_missing_dir;   s_log_missing_dir() { example; tv /I=POINTS '/L=C:\NODIR\RUN.LOG'; }
scenario output_is_dir;     s_output_is_dir() { example; mkdir "$nl/FDPOINT.PVT"; tv /I=POINTS; }
scenario work_file_is_dir;  s_work_file_is_dir() { example; mkdir "$nl/FDPOINT.\$\$\$"; tv /I=POINTS; }

# The split failure and the list failure while the names are taken.
scenario split_failure; s_split_failure() { example; tv /I=POINTS "$(printf 'x%.0s' $(seq 1 197))" /UP; }
scenario split_tenth;   s_split_tenth() { example; tv /I=POINTS /A /B /C1 /D /E /F /G /H1 /J '/K /L=X.LOG'; }
scenario long_list_name; s_long_list_name() { example; tv "/I=$(printf 'N%.0s' $(seq 1 300))"; }

# The list failure while a list is converted.
scenario bad_point_line; s_bad_point_line() { install; dos "Zone,2,E,B,Z,4,9600,CM" "Host,1,240/5,S,B,4,9600,CM" ",1,P,S,J,4-2" ",2,P,S,J,4,1,2," | put FD/NODELIST/POINTS.123; points_list | put FD/NODELIST/OTHER.123; tv /I=POINTS /I=OTHER; }
scenario bad_zone_line;  s_bad_zone_line() { install; dos "Host,1,240/5,S,B,4,9600,CM" ",1,P,S,J,4,1,2," "Zone,12345" | put FD/NODELIST/P.001; tv /I=P; }
scenario bad_boss_line;  s_bad_boss_line() { install; dos "Host,1,240/5,S,B,4,9600,CM" ",1,P,S,J,4,1,2," "Host,noaddress" | put FD/NODELIST/P.001; tv /I=P; }
scenario bad_boss_phone; s_bad_boss_phone() { example; dos "Host,1,240/5,S,B,4,9600,CM" ",1,P,S,J,4,1,2," "Host,2,0/0,x,y" | put FD/NODELIST/P.001; tv /I=P; }
scenario bad_nolook_line; s_bad_nolook_line() { install; copy SMALL.123; dos 'Host,9,240/9,x,y,z,9600,' ',1,broken' >>"$nl/SMALL.123"; tv /NOLOOK /I=SMALL; }
scenario full_disk_small; s_full_disk_small() { install; points_list | put FD/NODELIST/POINTS.123; dos old | put FD/NODELIST/FDPOINT.PVT; file_limit=0; tv /I=POINTS; }
scenario full_disk_big;   s_full_disk_big() { install; copy BIG.123; dos old | put FD/NODELIST/FDPOINT.PVT; file_limit=3000; tv /NOLOOK /I=BIG; }
scenario full_log_big;    s_full_log_big() { install; copy BIG.123; head -c 3071000 /dev/zero | tr '\0' x >"$drive/TARNVEK.LOG"; file_limit=3000; tv /NOLOOK /I=BIG; }
scenario dry_run_general; s_dry_run_general() { example; fd='C:\NOFD'; tv --dry-run /I=POINTS; }
scenario dry_run_list;    s_dry_run_list() { install; dos "Host,1,0/0,S,B,4,9600,CM" "Host,1,240/5,S,B,4,9600,CM" ",1,P,S,J,4-2" | put FD/NODELIST/P.001; tv --dry-run /NOLOOK /I=P; }
scenario full_disk_zyx;   s_full_disk_zyx() { example; file_limit=1; tv /ZYX /I=POINTS; }

# Files held by another program.
scenario held_output;    s_held_output() { example; dos old | put FD/NODELIST/FDPOINT.PVT; hold "$nl/FDPOINT.PVT"; tv /I=POINTS; }
scenario held_pointlist; s_held_pointlist() { example; hold "$nl/POINTS.352"; tv /I=POINTS; }
scenario held_second_list; s_held_second_list() { example; cp "$nl/POINTS.352" "$nl/OTHER.352"; hold "$nl/OTHER.352"; tv /I=POINTS /I=OTHER; }
scenario held_nodelist;  s_held_nodelist() { example; hold "$nl/NODELIST.351"; tv /I=POINTS; }
scenario held_private;   s_held_private() { example; hold "$nl/Z_PNT_B.350"; tv /ZYX /I=POINTS; }
scenario held_log;       s_held_log() { example; : >"$drive/TARNVEK.LOG"; hold "$drive/TARNVEK.LOG"; tv /I=POINTS; }
scenario held_other_log; s_held_other_log() { example; : >"$drive/RUN.LOG"; hold "$drive/RUN.LOG"; tv /I=POINTS /L=RUN.LOG; }
scenario held_setup;     s_held_setup() { example; hold "$drive/FD/SETUP.FD"; tv /I=POINTS; }

# Stopped by a signal at a chosen system call.
scenario signal_first_record; s_signal_first_record() { install; copy BIG.123; at_call write 1 SIGTERM "$nl/FDPOINT.\$\$\$"; tv /NOLOOK /I=BIG; }
scenario signal_mid_big;      s_signal_mid_big() { install; copy BIG.123; at_call write 20 SIGINT "$nl/FDPOINT.\$\$\$"; tv /NOLOOK /I=BIG; }
scenario signal_in_lookup;    s_signal_in_lookup() { install; copy NODELIST.351; copy LOOK.123; at_call pread64 40 SIGHUP "$nl/NODELIST.351"; tv /I=LOOK; }
scenario signal_at_log;       s_signal_at_log() { example; at_call write 2 SIGTERM "$drive/TARNVEK.LOG"; tv /ZYX /I=POINTS; }
scenario signal_at_replace;   s_signal_at_replace() { example; at_call rename 1 SIGTERM; tv /ZYX /I=POINTS; }
scenario signal_at_fsync;     s_signal_at_fsync() { install; copy SMALL.123; at_call fsync 1 SIGTERM; tv /NOLOOK /I=SMALL; }
scenario signal_second_list;  s_signal_second_list() { install; copy SMALL.123; points_list | put FD/NODELIST/P.001; at_call pread64 1 SIGTERM "$nl/P.001"; tv /NOLOOK /I=SMALL /I=P; }
scenario signal_at_private;   s_signal_at_private() { example; at_call pread64 1 SIGTERM "$nl/Z_PNT_B.350"; tv /ZYX /I=POINTS; }

needs() {
  case $1 in
    held_*) [ "$have_python" = yes ] || { echo "python3"; return; } ;;
    signal_*) [ "$have_strace" = yes ] || { echo "strace"; return; } ;;
  esac
}

if [ "$list" = yes ]; then
  printf '%s\n' "${scenarios[@]}"
  exit 0
fi

make_data
same=0 differed=() left_out=()
for name in "${scenarios[@]}"; do
  if [ -n "$only" ] && ! [[ $name =~ $only ]]; then
    continue
  fi
  if [ -n "$(needs "$name")" ]; then
    left_out+=("$name (no $(needs "$name"))")
    continue
  fi
  for side in before after; do
    program=${!side}
    out=$work/out/$side/$name
    rm -rf "$tree" "$out"
    mkdir -p "$drive" "$out"
    reset_run
    "s_$name"
    dump
  done
  if cmp -s "$work/out/before/$name/files" "$work/out/after/$name/files" &&
    cmp -s "$work/out/before/$name/tree" "$work/out/after/$name/tree" &&
    cmp -s "$work/out/before/$name/stdout.masked" "$work/out/after/$name/stdout.masked" &&
    cmp -s "$work/out/before/$name/stderr.masked" "$work/out/after/$name/stderr.masked" &&
    cmp -s "$work/out/before/$name/status" "$work/out/after/$name/status"; then
    same=$((same + 1))
    printf 'same     %-28s status %s\n' "$name" "$(cat "$work/out/after/$name/status")"
  else
    differed+=("$name")
    printf 'DIFFERS  %s\n' "$name"
    for part in status tree stdout.masked stderr.masked files; do
      if ! cmp -s "$work/out/before/$name/$part" "$work/out/after/$name/$part"; then
        echo "  $part (before < > after):"
        diff <(cat -v "$work/out/before/$name/$part") <(cat -v "$work/out/after/$name/$part") |
          head -20 | sed 's/^/    /' || true
      fi
    done
  fi
done
rm -rf "$tree"

echo
for name in "${left_out[@]}"; do echo "left out: $name"; done
echo "differential: ${#differed[@]} differed, $same the same"
[ ${#differed[@]} -eq 0 ]
