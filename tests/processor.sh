# tests/processor.sh: sourced by the CI steps. runs_x86_64_v3 tells whether
# this machine can run the modern build by asking the modern build's own
# check at start (platform/processor_check.cpp, which holds the one list of
# x86-64-v3's features): it is built with the system's compiler into a
# probe that does nothing else, and the probe says what the processor lacks.
runs_x86_64_v3() {
  [ "$(uname -m)" = x86_64 ] || return 1
  local root probe status=0
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  probe=$(mktemp -d)
  echo 'int main() { return 0; }' >"$probe/main.cpp"
  if ! "${CXX:-g++}" -std=c++20 -march=x86-64 -mtune=generic \
    -DTARNVEK_NEEDS_X86_64_V3=1 -I"$root" -o "$probe/probe" \
    "$root/platform/processor_check.cpp" \
    "$root/platform/linux/start_calls.cpp" "$probe/main.cpp"; then
    rm -rf "$probe"
    echo "tests/processor.sh: the processor probe could not be built" >&2
    exit 1
  fi
  "$probe/probe" || status=$?
  rm -rf "$probe"
  return "$status"
}
