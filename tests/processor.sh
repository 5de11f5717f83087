# tests/processor.sh: sourced by the CI steps. runs_x86_64_v3 tells whether
# this machine can run the modern build: an x86-64 processor with every
# x86-64-v3 feature (/proc/cpuinfo calls LZCNT "abm").
runs_x86_64_v3() {
  [ "$(uname -m)" = x86_64 ] || return 1
  local flag
  for flag in avx avx2 bmi1 bmi2 fma f16c abm movbe xsave; do
    grep -qw "$flag" /proc/cpuinfo || return 1
  done
}
