#!/usr/bin/env bash
# tests/fuzz.sh: builds the libFuzzer targets of fuzz/ with clang (into
# build-check/fuzz) and runs each for a bounded time from its seed corpus,
# two at a time. Any crash, leak, hang, memory blow-up or sanitizer report
# fails the step. New corpus entries and crash inputs stay in the build
# directory, never in the repository.
#
# TARNVEK_FUZZ_SECONDS (default 30) is the time per target;
# TARNVEK_FUZZ_JOBS (default 2) how many run at once.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
seconds="${TARNVEK_FUZZ_SECONDS:-30}"
jobs="${TARNVEK_FUZZ_JOBS:-2}"

source tests/install_missing.sh
install_missing clang-14 libclang-rt-14-dev cmake make

build="build-check/fuzz"
echo "== fuzz build"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DTARNVEK_FUZZ=ON \
  -DTARNVEK_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

targets=(line_reader pointlist_lines command_line setup_file dos_names
  nodelist_index whole_run)
work="$build/runs"
rm -rf "$work"
mkdir -p "$work"

run_target() {  # name
  local name="$1"
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  # The first directory takes the new entries; the seeds are only read.
  if "$build/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="$work/$name/artifacts/" \
    "$work/$name/corpus" "fuzz/corpus/$name" >"$work/$name/log" 2>&1; then
    echo "ok" >"$work/$name/result"
  else
    echo "FAILED" >"$work/$name/result"
  fi
}
export -f run_target
export build work seconds

echo "== fuzz runs ($seconds s each, $jobs at a time)"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target {}'

failed=0
printf '%-16s %6s %12s %8s %10s\n' target result executions entries bytes
for name in "${targets[@]}"; do
  result="$(cat "$work/$name/result" 2>/dev/null || echo FAILED)"
  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name/log")"
  # The final "corp: entries/size" line of the run.
  corpus="$(grep -o 'corp: [0-9]*/[0-9]*[bKM]*' "$work/$name/log" | tail -1 || true)"
  entries="${corpus#corp: }"
  printf '%-16s %6s %12s %8s %10s\n' "$name" "$result" "${executions:-?}" \
    "${entries%%/*}" "${entries#*/}"
  if [[ $result != ok ]]; then
    failed=1
  fi
done
if ((failed)); then
  for name in "${targets[@]}"; do
    if [[ $(cat "$work/$name/result" 2>/dev/null) != ok ]]; then
      echo "== $name failed; its log ends:"
      tail -n 40 "$work/$name/log"
      ls -l "$work/$name/artifacts"
    fi
  done
  exit 1
fi
echo "== fuzzing found nothing"
