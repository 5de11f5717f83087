#!/usr/bin/env bash
# tests/windows.sh: the native Windows program, cross-built with mingw-w64
# and tested under Wine: the portable 32-bit build (i686, run by wine32)
# and the modern 64-bit one (x86-64-v3, run by wine64), each with the whole
# unit suite and the executable tests, on Wine's own drives and share
# modes, and the live screen in Wine's console windows on a display of its
# own (Xvfb); then each one's ZIP package, unpacked and its program run.
# First clang-tidy's checks on the Windows host's files. Installs what a
# fresh Debian machine lacks.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
started=$SECONDS

source tests/install_missing.sh
source tests/processor.sh
install_missing --no-install-recommends g++ g++-mingw-w64-i686 g++-mingw-w64-x86-64 \
  googletest wine wine64 wine32:i386 groff-base unzip clang-tidy xvfb xauth
echo "== windows: tools ready after $((SECONDS - started)) s"

# The checks of .clang-tidy on the Windows host's files, as the 64-bit
# build compiles them (the format step of tests/check.sh checks the rest).
# Clang 14 does not find the C++ library of Debian's mingw-w64 by itself:
# the compiler names its directories.
tidy_windows() {
  local dir=build-check/tidy-windows compiler
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DTARNVEK_TESTS=OFF >/dev/null
  compiler=$(sed -n '1,/"command"/s/^ *"command": "\([^ ]*\) .*/\1/p' \
    "$dir/compile_commands.json")
  local args=(--target=x86_64-w64-mingw32 -nostdinc++) include
  while read -r include; do
    args+=("-isystem$include")
  done < <("$compiler" -x c++ -E -v - </dev/null 2>&1 |
    sed -n '/^#include <...> search starts here:$/,/^End of search list\.$/p' |
    grep '/c++' | sed 's/^ *//')
  tests/tidy.sh "$dir" '/platform/windows/' "${args[@]}"
}
tidy_windows

jobs="$(nproc)"
# A prefix of the tests' own; no Mono or Gecko installers, no debug noise.
export WINEPREFIX="$root/build-check/wine"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"

echo "== windows: not built there, the POSIX host's own tests:" \
  $(cd "$root" && ls platform/linux/*_test.cpp)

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
  # The console tests open console windows, which Wine draws on an X
  # display: a virtual one, started with the prefix's Wine session and
  # ended after it (wineserver -w), so that no later run of Wine is left
  # with a session whose display is gone. The Windows C library ends its
  # lines in CR LF.
  wineserver -w
  (cd "$dir" && xvfb-run -a -s "-screen 0 1024x768x24" \
    sh -c '"$0" ./tarnvek_tests.exe; status=$?; wineserver -w; exit $status' \
    "$wine") 2>&1 | tr -d '\r' >"$log" || status=$?
  if ((status != 0)); then
    cat "$log"
    echo "== $name tests FAILED (status $status)"
    exit 1
  fi
  if grep -q '^no console window: ' "$log"; then
    echo "== $name tests FAILED: the console tests had no console window under Xvfb"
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
    echo "$new" | sed 's/^/   not in tests\/windows_xp_imports.txt: /'
    echo "== $1 imports what the list of XP's exports lacks: list it if XP" \
      "SP3 has it, else reach it through GetProcAddress (platform/windows/newer_calls.h)"
    exit 1
  fi
  echo "== $1 imports only what Windows XP SP3 exports"
}

# The ZIP package of a build: its name, its files, CR LF in its texts, and
# the program in it run from the unpacked folder.
zip_package() {  # name, bits (32 or 64), wine loader, run it?
  local dir="build-check/$1" bits="$2" wine="$3" run="$4"
  echo "== $1 package"
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
  local name="tarnvek-$version-win$bits" out="$dir/package"
  rm -rf "$out"
  (cd "$dir" && cpack -G ZIP -B "$PWD/package" >/dev/null)
  [[ -f $out/$name.zip ]] || {
    ls "$out"
    echo "== $1 package FAILED: no $name.zip"
    exit 1
  }
  local want listed
  want=$(printf "$name/%s\n" CHANGELOG.txt LICENSE.txt MANUAL.txt README.txt tarnvek.exe)
  listed=$(unzip -Z1 "$out/$name.zip" | grep -v '/$' | LC_ALL=C sort)
  [[ $listed == "$want" ]] || {
    printf 'has:\n%s\nwants:\n%s\n' "$listed" "$want"
    echo "== $1 package FAILED: not the files it should hold"
    exit 1
  }
  unzip -q "$out/$name.zip" -d "$out/unpacked"
  local text
  for text in "$out/unpacked/$name"/*.txt; do
    if grep -qv $'\r$' "$text" || grep -q $'[\b\e]' "$text"; then
      echo "== $1 package FAILED: $(basename "$text") is not plain text in CR LF lines"
      exit 1
    fi
  done
  grep -q '^NAME' "$out/unpacked/$name/MANUAL.txt" || {
    echo "== $1 package FAILED: MANUAL.txt is not the manual page"
    exit 1
  }
  if [[ $run == yes ]]; then
    local said
    said=$(cd "$out/unpacked/$name" && "$wine" ./tarnvek.exe --version | tr -d '\r')
    [[ $said == "tarnvek $version" ]] || {
      echo "== $1 package FAILED: tarnvek.exe --version said: $said"
      exit 1
    }
  fi
  echo "== $1 package passed: $name.zip ($(unzip -Z1 "$out/$name.zip" | grep -vc '/$') files)"
}

cross_suite windows-i686 mingw-w64-i686.cmake /usr/lib/wine/wine yes
check_xp_imports build-check/windows-i686/tarnvek.exe
zip_package windows-i686 32 /usr/lib/wine/wine yes
# The modern build needs x86-64-v3; on an older processor it is only built.
modern=no
if runs_x86_64_v3; then
  modern=yes
fi
cross_suite windows-x86_64-v3 mingw-w64-x86_64.cmake /usr/lib/wine/wine64 "$modern" \
  -DTARNVEK_CPU=modern
zip_package windows-x86_64-v3 64 /usr/lib/wine/wine64 "$modern"
echo "== windows: all done in $((SECONDS - started)) s"
