#!/bin/sh
# Converts the sample FrontDoor installation of examples/fd in a scratch copy
# and shows the final screen, the run log and FDPOINT.PVT.
#
# usage: examples/demo.sh [--keep]     (--keep leaves the scratch copy behind)
# TARNVEK=/path/to/tarnvek runs another build. The default is the demo's own
# build, kept outside the repository in ~/.cache/tarnvek/ (XDG_CACHE_HOME)
# and brought up to date at each run; nothing is written to the repository.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
keep=no
[ "${1:-}" = --keep ] && keep=yes

if [ -n "${TARNVEK:-}" ]; then
  tarnvek=$TARNVEK
  [ -x "$tarnvek" ] || { echo "demo.sh: TARNVEK=$tarnvek is not executable" >&2; exit 2; }
else
  # A fresh Debian machine may lack the compiler and CMake.
  missing=""
  for tool in g++ cmake make; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
  done
  if [ -n "$missing" ]; then
    . "$repo/tests/install_missing.sh"
    # shellcheck disable=SC2086  # one word per package
    install_missing $missing
  fi
  # One build directory per checkout, kept, so that a second run only
  # checks that it is up to date.
  key=$(printf '%s' "$repo" | cksum | cut -d ' ' -f 1)
  build=${XDG_CACHE_HOME:-${HOME:?}/.cache}/tarnvek/demo-build-$key
  tarnvek=$build/tarnvek
  echo "== building $tarnvek (outside the repository)"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNVEK_TESTS=OFF
  fi
  cmake --build "$build" -j"$(nproc)" --target tarnvek
fi
case $tarnvek in /*) ;; *) tarnvek=$(pwd)/$tarnvek ;; esac

# The program writes FDPOINT.PVT and TARNVEK.LOG, so it runs on a copy:
# drive C: is $work/c, and its outputs go next to it, outside the drive.
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnvek-demo.XXXXXX")
if [ "$keep" = yes ]; then
  echo "== scratch copy kept in $work"
else
  trap 'rm -rf "$work"' EXIT
fi
mkdir "$work/c"
cp -R "$repo/examples/fd/." "$work/c/"

# Shows a file as cat -A does: each CR as ^M, each line end as $.
show_visibly() {
  awk '{ gsub(/\r/, "^M"); print $0 "$" }' "$1"
}

cd "$work/c"
echo "== command (in C:\\ = $work/c)"
echo "FD='C:\\FD' TARNVEK_DRIVE_C=$work/c TARNVEK_SCREEN=snapshot $tarnvek /ZYX /I=POINTS"
status=0
FD='C:\FD' TARNVEK_DRIVE_C="$work/c" TARNVEK_SCREEN=snapshot \
  "$tarnvek" /ZYX /I=POINTS >"$work/screen.txt" 2>"$work/stderr.txt" ||
  status=$?

echo
echo "== final screen"
cat "$work/screen.txt"
if [ -s "$work/stderr.txt" ]; then
  echo
  echo "== standard error"
  cat "$work/stderr.txt"
fi
echo
echo "== run log C:\\TARNVEK.LOG (CR shown as ^M, line end as \$)"
if [ -f TARNVEK.LOG ]; then show_visibly TARNVEK.LOG; else echo "(none)"; fi
echo
echo "== C:\\FD\\NODELIST\\FDPOINT.PVT (CR shown as ^M, line end as \$)"
if [ -f FD/NODELIST/FDPOINT.PVT ]; then
  show_visibly FD/NODELIST/FDPOINT.PVT
else
  echo "(none)"
fi
echo
echo "== exit status $status"
exit "$status"
