#!/usr/bin/env bash
# tests/package.sh: the manual page renders without warnings, and the Debian
# package builds, holds what it should, runs, and passes lintian without an
# error or a warning. The package is unpacked into the build directory
# (dpkg-deb -x): whatever tarnvek the machine has installed is not touched.
# Reuses the portable Release build of tests/check.sh when there is one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
start=$SECONDS

source tests/install_missing.sh
install_missing g++ cmake make groff-base man-db dpkg-dev file lintian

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

echo "== package contents"
unpacked="$root/$out/root"
dpkg-deb -x "$deb" "$unpacked"
doc="$unpacked/usr/share/doc/tarnvek"
said=$(cd / && env -i PATH=/usr/bin:/bin "$unpacked/usr/bin/tarnvek" --version)
[[ $said == "tarnvek $version" ]] || fail "tarnvek --version said: $said"
manual="$unpacked/usr/share/man/man1/tarnvek.1.gz"
[[ -f $manual ]] || fail "no gzipped manual page man1/tarnvek.1.gz"
warnings=$(MANWIDTH=80 man -l "$manual" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "man warns on the packaged page: $warnings"
MANWIDTH=80 man -l "$manual" 2>/dev/null | grep -q "^NAME" ||
  fail "the packaged manual page does not render"
zcat "$doc/README.md.gz" | cmp -s - README.md || fail "README.md.gz is not README.md"
zcat "$doc/changelog.gz" | head -1 | grep -q "^tarnvek ($version) " ||
  fail "changelog.gz does not begin with $version"
# The terms in copyright, unindented, are LICENSE's from its copyright line.
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
  "$doc/copyright" || fail "copyright is not in the machine-readable format"
sed -n '/^License: Expat$/,$p' "$doc/copyright" | tail -n +2 |
  sed -e 's/^ //' -e 's/^\.$//' >"$out/terms"
sed '1,/^Copyright (c) /d' LICENSE | sed '/./,$!d' | cmp -s - "$out/terms" ||
  fail "the terms in copyright are not those of LICENSE"

echo "== lintian"
# Everything lintian can say, even the pedantic; errors and warnings fail,
# and so do the hardening and stripping it names at info level.
status=0
lintian --display-info --pedantic --fail-on error,warning "$deb" >"$out/lintian.log" 2>&1 ||
  status=$?
sed -i '/^running with root privileges is not recommended/d' "$out/lintian.log"
cat "$out/lintian.log"
((status == 0)) || fail "lintian found errors or warnings (status $status)"
if grep -E 'hardening-|binary-has-unneeded-section|no-copyright-file|no-changelog|uncompressed-manual-page' \
  "$out/lintian.log"; then
  fail "lintian: the package lacks hardening, stripping or documentation"
fi
[[ -s $out/lintian.log ]] || echo "lintian: nothing to say"
# What lintian cannot see (its override says why): the checked string
# functions are compiled in.
grep -qs -e '-D_FORTIFY_SOURCE=2' "$build/CMakeFiles/tarnvek_core.dir/flags.make" \
  "$build/build.ninja" || fail "the build is not compiled with -D_FORTIFY_SOURCE=2"
echo "== package passed ($(basename "$deb"), $((SECONDS - start)) s)"
