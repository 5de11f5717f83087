#!/usr/bin/env bash
# tests/windows.sh: the native Windows program, cross-built with mingw-w64
# and tested under Wine: the portable 32-bit build (i686, run by wine32)
# and the modern 64-bit one (x86-64-v3, run by wine64), each with the whole
# unit suite and the executable tests, on Wine's own drives and share
# modes. Installs what a fresh Debian machine lacks.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
started=$SECONDS

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
source tests/install_missing.sh
install_missing --no-install-recommends g++-mingw-w64-i686 g++-mingw-w64-x86-64 \
  googletest wine wine64 wine32:i386
echo "== windows: tools ready after $((SECONDS - started)) s"

jobs="$(nproc)"
# A prefix of the tests' own; no Mono or Gecko installers, no debug noise.
export WINEPREFIX="$root/build-check/wine"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"

echo "== windows: not built there, the POSIX host's own tests:" \
  $(cd "$root" && ls platform/posix_*_test.cpp)

cross_suite() {  # name, toolchain, wine loader, run the tests?, cmake options...
  local name="$1" toolchain="$2" wine="$3" run="$4" dir="build-check/$1"
  shift 4
  local step=$SECONDS
  echo "== $name build"
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="cmake/$toolchain" \
    -DTARNVEK_TESTS=ON -DTARNVEK_GTEST_SOURCE=/usr/src/googletest \
    -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $name built in $((SECONDS - step)) s"
  if [[ $run != yes ]]; then
    echo "== $name tests skipped: this processor cannot run the build"
    return
  fi
  step=$SECONDS
  echo "== $name tests (under $wine)"
  local log="$dir/tests.log" status=0
  # The Windows C library ends its lines in CR LF.
  (cd "$dir" && "$wine" ./tarnvek_tests.exe) 2>&1 | tr -d '\r' >"$log" ||
    status=$?
  if ((status != 0)); then
    cat "$log"
    echo "== $name tests FAILED (status $status)"
    exit 1
  fi
  # Every test that skipped, by name, with its reason.
  grep -A1 ': Skipped$' "$log" | grep -v -e ': Skipped$' -e '^--$' | sort | uniq -c |
    sed 's/^/   skip reason: /'
  sed -n '/^\[==========\] .* ran\./,$p' "$log"
  echo "== $name tests passed in $((SECONDS - step)) s"
}

# The 32-bit program must load on Windows XP SP3: its header may ask for no
# newer Windows (subsystem 5.1 at most), and every function it imports must
# be one of tests/windows_xp_imports.txt, a reviewed list of what XP's DLLs
# export.
check_xp_imports() {  # the program
  local new subsystem
  subsystem=$(i686-w64-mingw32-objdump -p "$1" |
    awk '/^MajorSubsystemVersion/ { major = $2 } /^MinorSubsystemVersion/ { minor = $2 }
         END { print major "." minor }')
  if ! awk -v version="$subsystem" 'BEGIN { split(version, v, ".");
         exit !(v[1] < 5 || (v[1] == 5 && v[2] <= 1)) }'; then
    echo "== $1 asks for Windows subsystem $subsystem; XP runs 5.1 at most"
    exit 1
  fi
  new=$(comm -23 \
    <(i686-w64-mingw32-objdump -p "$1" |
      awk '/DLL Name:/ { dll = tolower($3); next }
           /^\t[0-9a-f]+\t? +[0-9]+ +[A-Za-z_]/ { print dll, $NF }' | sort -u) \
    <(grep -v -e '^#' -e '^$' tests/windows_xp_imports.txt | sort -u))
  if [[ -n $new ]]; then
    echo "$new" | sed 's/^/   not on Windows XP: /'
    echo "== $1 imports what Windows XP lacks: reach it through GetProcAddress" \
      "(platform/windows_newer_calls.h)"
    exit 1
  fi
  echo "== $1 imports only what Windows XP SP3 exports"
}

cross_suite windows-i686 mingw-w64-i686.cmake /usr/lib/wine/wine yes
check_xp_imports build-check/windows-i686/tarnvek.exe
# The modern build needs x86-64-v3; on an older processor it is only built.
modern=no
if grep -qw avx2 /proc/cpuinfo && grep -qw bmi2 /proc/cpuinfo &&
  grep -qw fma /proc/cpuinfo && grep -qw movbe /proc/cpuinfo; then
  modern=yes
fi
cross_suite windows-x86_64-v3 mingw-w64-x86_64.cmake /usr/lib/wine/wine64 "$modern" \
  -DTARNVEK_CPU=modern
echo "== windows: all done in $((SECONDS - started)) s"
