#!/usr/bin/env bash
# tests/tidy.sh: clang-tidy with the repository's .clang-tidy over the
# program's own sources as one build compiles them, a file per processor
# at a time. Prints each finding and the time taken; any finding fails.
#
# usage: tests/tidy.sh BUILD_DIR [PATTERN [COMPILER_ARG...]]
#   BUILD_DIR     a CMake configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
#                 and -DTARNVEK_TESTS=OFF, so that its compile_commands.json
#                 holds the program's files alone
#   PATTERN       only the files whose path matches this (Python) regular
#                 expression; default: every file there
#   COMPILER_ARG  added to every file's compile command
set -euo pipefail
dir=${1:?usage: tests/tidy.sh BUILD_DIR [PATTERN [COMPILER_ARG...]]}
pattern=${2:-.}
shift $(($# < 2 ? $# : 2))
extra=()
for arg in "$@"; do
  extra+=("-extra-arg=$arg")
done

started=$SECONDS
log="$dir/tidy.log"
status=0
run-clang-tidy -p "$dir" -j "$(nproc)" -quiet "${extra[@]}" "$pattern" \
  >"$log" 2>&1 || status=$?
# Only the findings: not the command of each file, nor the count of what
# the check filters held back in the system's headers. No colours.
sed 's/\x1b\[[0-9;]*m//g' "$log" |
  grep -v -e '^clang-tidy' -e ' warnings\? generated\.$' -e '^Suppressed ' \
    -e '^Use -header-filter=' || true
files=$(grep -c '^clang-tidy' "$log" || true)
if ((status != 0)); then
  echo "== clang-tidy FAILED: the findings above ($files files of $dir analysed; log: $log)"
  exit 1
fi
echo "== clang-tidy: $files files of $dir clean in $((SECONDS - started)) s"
