#!/usr/bin/env bash
# tests/package.sh: the manual page renders without warnings, and the Debian
# package builds, installs, runs and removes cleanly. Reuses the portable
# Release build of tests/check.sh when there is one. Needs root for dpkg
# (through sudo otherwise).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
start=$SECONDS

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
source tests/install_missing.sh
install_missing g++ cmake make groff-base man-db dpkg-dev file

fail() {
  echo "package: $*" >&2
  exit 1
}

echo "== manual page"
# groff exits 0 even when it warns: any word on standard error is a failure.
warnings=$(groff -man -ww -z docs/tarnvek.1 2>&1)
[[ -z $warnings ]] || fail "groff warns: $warnings"
warnings=$(MANWIDTH=80 man -l docs/tarnvek.1 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "man warns: $warnings"

echo "== package build"
build="build-check/portable"
if [[ ! -f $build/CMakeCache.txt ]] ||
  ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt"; then
  build="build-check/package"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNVEK_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target tarnvek -j "$(nproc)"
out="$build/package"
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$PWD/package" >/dev/null)
debs=("$out"/tarnvek_*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
  fail "no single .deb in $out"
fi
deb="${debs[0]}"
version=$(dpkg-deb -f "$deb" Version)
[[ $(basename "$deb") == "tarnvek_${version}_$(dpkg --print-architecture).deb" ]] ||
  fail "unexpected package name $(basename "$deb")"
# The version in the manual page's title and atop the change log must be
# the one the build gives the program.
grep -q "^\.TH TARNVEK 1 .* \"tarnvek $version\"" docs/tarnvek.1 ||
  fail "docs/tarnvek.1 does not name version $version"
grep -q "^## $version " CHANGELOG.md || fail "CHANGELOG.md has no entry for $version"
dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "no library dependencies computed"
dpkg-deb -c "$deb"

echo "== package install"
# A tarnvek installed by hand would be overwritten and then removed.
if [[ -e /usr/bin/tarnvek ]] && ! dpkg -S /usr/bin/tarnvek >/dev/null 2>&1; then
  fail "/usr/bin/tarnvek exists and belongs to no package; not installing over it"
fi
# Slim images tell dpkg to leave out manual pages and documentation; ours
# are what is being tested.
$sudo dpkg --path-include='/usr/share/man/man1/tarnvek.1*' \
  --path-include='/usr/share/doc/tarnvek/*' -i "$deb" >/dev/null
trap '$sudo dpkg -r tarnvek >/dev/null 2>&1 || true' EXIT
installed=$(cd / && env -i PATH=/usr/bin:/bin tarnvek --version)
[[ $installed == "tarnvek $version" ]] || fail "tarnvek --version said: $installed"
manual=$(man -w tarnvek)
[[ $manual == /usr/share/man/man1/tarnvek.1* ]] || fail "man -w tarnvek said: $manual"
[[ -f /usr/share/doc/tarnvek/LICENSE ]] || fail "no licence installed"
$sudo dpkg -r tarnvek >/dev/null
trap - EXIT
[[ ! -e /usr/bin/tarnvek ]] || fail "dpkg -r left /usr/bin/tarnvek"
echo "== package passed ($(basename "$deb"), $((SECONDS - start)) s)"
