#!/usr/bin/env bash
# tests/check.sh: everything a fresh Debian machine needs, then every test:
# the format and clang-tidy's checks, the portable build, the modern build
# and a build under AddressSanitizer and UndefinedBehaviorSanitizer, each
# with the whole suite; then a short run of every fuzz target, the Debian
# package, and the Windows builds under Wine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

source tests/install_missing.sh
source tests/processor.sh
install_missing g++ cmake make libgtest-dev libgmock-dev tmux strace clang-format \
  clang-tidy
# qemu plays an older processor for the modern build's processor check.
install_missing --no-install-recommends qemu-user

jobs="$(nproc)"
sources=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h')
echo "== format"
clang-format --dry-run --Werror $sources
# The checks of .clang-tidy on the program's own files as the Linux build
# compiles them (tests/windows.sh checks the Windows host's files).
cmake -S . -B build-check/tidy -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DTARNVEK_TESTS=OFF >/dev/null
tests/tidy.sh build-check/tidy

run_suite() {  # name, build dir, cmake options...
  local name="$1" dir="$2"
  shift 2
  echo "== $name build"
  cmake -S . -B "$dir" -DTARNVEK_TESTS=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $name tests"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite portable build-check/portable -DCMAKE_BUILD_TYPE=Release
# The modern build is defined for x86-64 alone, and needs x86-64-v3 to run:
# on an older x86-64 processor it is only built, elsewhere it does not exist.
if [[ $(uname -m) != x86_64 ]]; then
  echo "== modern build: defined for x86-64 only, none on $(uname -m)"
elif runs_x86_64_v3; then
  run_suite modern build-check/modern -DCMAKE_BUILD_TYPE=Release -DTARNVEK_CPU=modern
else
  echo "== modern build (this processor cannot run it: tests skipped)"
  cmake -S . -B build-check/modern -DCMAKE_BUILD_TYPE=Release -DTARNVEK_CPU=modern >/dev/null
  cmake --build build-check/modern -j "$jobs"
fi
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite sanitized build-check/sanitized -DCMAKE_BUILD_TYPE=Debug -DTARNVEK_SANITIZE=ON
tests/fuzz.sh     # a short run of every fuzz target
tests/package.sh  # the manual page and the Debian package
tests/windows.sh  # the native Windows builds under Wine
echo "== all tests passed"
