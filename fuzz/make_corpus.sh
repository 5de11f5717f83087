#!/usr/bin/env bash
# fuzz/make_corpus.sh: rebuilds the seed corpus fuzz/corpus/<target>/ from
# the sample installation in examples/ and from small cuts of the real
# nodelists in ../shared/realdata (a few dozen lines each, some with Unix
# line ends). Run by hand when the input layout of a target changes; the
# result is committed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
realdata="${REALDATA:-$root/../shared/realdata/nodelists}"
corpus="$root/fuzz/corpus"
examples="$root/examples/fd/FD"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

rm -rf "$corpus"
for target in line_reader pointlist_lines command_line setup_file dos_names \
  nodelist_index whole_run; do
  mkdir -p "$corpus/$target"
done

# Cuts: name, file, first line, line count; dos: CR LF, unix: LF only.
cut_lines() { sed -n "$2,$(($2 + $3 - 1))p" "$1"; }
dos() { sed 's/\r$//; s/$/\r/'; }
unix() { tr -d '\r'; }
cut_lines "$realdata/NODELIST.362" 1 40 >"$scratch/362-head"
cut_lines "$realdata/NODELIST.362" 20000 30 >"$scratch/362-middle"
cut_lines "$realdata/NODELIST.003" 300 30 >"$scratch/003-unix"
cut_lines "$realdata/NODELIST.122" 1 40 | dos >"$scratch/122-dos"
cut_lines "$realdata/NODELIST.122" 2000 30 >"$scratch/122-unix"
cut_lines "$realdata/NODEDIFF.003" 1 30 >"$scratch/diff"
cp "$examples/NODELIST/POINTS.352" "$scratch/points"
cp "$examples/NODELIST/NODELIST.351" "$scratch/nodelist"
cp "$examples/NODELIST/Z_PNT_B.350" "$scratch/private"
unix <"$scratch/points" >"$scratch/points-unix"
texts=(points points-unix nodelist private 362-head 362-middle 003-unix 122-dos
  122-unix diff)

# line_reader: a byte for the read size, a byte for the line to resume at.
n=0
for text in "${texts[@]}"; do
  n=$((n + 1))
  { printf "\\x$(printf %02x $((n % 17)))\\x$(printf %02x $((n * 3)))"; cat "$scratch/$text"; } \
    >"$corpus/line_reader/$text"
done
printf '\x03\x01a\r\nb\n\rc\0\r\0\nd\r\0\0\r\n\0\0' >"$corpus/line_reader/nul-and-cr"
printf '\x80\x00\r\r\n\n\r\n\x1ahidden\r\n' >"$corpus/line_reader/eof-byte"
# A byte-order mark read in pieces of one byte, and one that is not first.
printf '\x00\x00\xef\xbb\xbf;A\r\n\xef\xbb\xbfHost\r\n' >"$corpus/line_reader/byte-order-mark"
printf '\x81\x00\x00\xef\xbb\xbf\r\n' >"$corpus/line_reader/byte-order-mark-late"

# pointlist_lines: a flags line, then the lines.
for text in points points-unix 362-head 122-unix; do
  for flags in "" N U NU; do
    { echo "$flags"; cat "$scratch/$text"; } \
      >"$corpus/pointlist_lines/$text-${flags:-none}"
  done
done

# command_line: the command line, then FD and TASK.
i=0
while IFS= read -r seed; do
  i=$((i + 1))
  printf '%b' "$seed" >"$corpus/command_line/seed-$i"
done <<'SEEDS'
/ZYX /I=POINTS
/I=ZPOINTS /UP /NOLOOK /L=C:\\LOG\\TARNVEK.LOG /TASK=2\n%%\nC:\\FD\n%%\n3
/h
tarnvek /I=A /I=B /I=C /I=D /I=E /I=F /ZYX /UP /NOLOOK /C
  /i=points   /task 7 /l=x.log\n%%\nD:\\FRONTDOOR
/I=POINTS/I=MORE /ZYX\n%%\nC
word /I=\n%%\nC:\\FD\n%%\n
SEEDS

# setup_file: whole files (first byte even) and the two fields with what
# lies around them (odd: the bytes start 64 before the nodelist path).
setup="$scratch/SETUP.FD"
i=0
for pair in 'C:\FD\NODELIST\|Malin Ostervold' 'D:\NET\|Sysop' \
  'C:\NodeList\|A Name Of Thirty Characters ok' 'Q:\|x' 'C:\MISSING\|'; do
  i=$((i + 1))
  "$root/examples/make_setup_fd.sh" "$setup" "${pair%%|*}" "${pair#*|}"
  { printf '\x01'; dd if="$setup" bs=1 skip=9839 count=300 2>/dev/null; } >"$corpus/setup_file/fields-$i"
done
{ printf '\x00'; cat "$examples/SETUP.FD"; } >"$corpus/setup_file/whole"
{ printf '\x00'; dd if="$examples/SETUP.FD" bs=1 count=9950 2>/dev/null; } >"$corpus/setup_file/cut-in-path"
printf '\x00' >"$corpus/setup_file/empty"

# dos_names: one operation per line.
printf '%b' 'CNODELIST\nL\nr0NODELIST.001\nC..\nDD\nCNET\nr1a.b\nDC\nc2FDPOINT.PVT\nXFDPOINT.PVT\n' \
  >"$corpus/dos_names/walk"
printf '%b' 'r0setup.fd\nr0SETUP.FD\nr0Setup.Fd\nC\\fd\\nodelist\nr0X\nCC:\\NODELIST\\SUB\nL..\n' \
  >"$corpus/dos_names/cases"
printf '%b' 'DF\nDz\nD1\nCD:\\NET\\..\\..\\..\nLD:\nr0D:NET\\A.B\na1C:\\NEW.LOG\no2..\\..\\x\nX\n' \
  >"$corpus/dos_names/drives"
printf '%b' 'PNODELIST.001 NODELIST.*\nPPOINTS.352 points.???\nPZ_PNT_B.350 *_*.3?0\nPabc a*b*c\n' \
  >"$corpus/dos_names/patterns"

# nodelist_index: the phones of a cut, one missing, the unpublished marker.
for text in nodelist 362-head 362-middle 003-unix 122-unix; do
  {
    tr -d '\r' <"$scratch/$text" | awk -F, 'NF >= 6 && n++ % 4 == 0 && m++ < 6 { print $6 }'
    echo '-Unpublished-'
    echo '99-999-9999'
    printf '%%%%\n'
    cat "$scratch/$text"
  } >"$corpus/nodelist_index/$text"
done

# whole_run: the sample installation and variants of it.
whole_run() {  # name, command line, pointlist file, more environment lines,
  # more file parts
  {
    printf '%s\n%%%%\nFD=C:\\FD\n%b%%%%\nC:\\NODELIST\\\n%%%%\nMalin Ostervold\n' "$2" "${4:-}"
    printf '%%%%\nNODELIST\\POINTS.352\n'
    cat "$3"
    printf '\n%%%%\nNODELIST\\NODELIST.351\n'
    cat "$scratch/nodelist"
    printf '\n%%%%\nNODELIST\\Z_PNT_B.350\n'
    cat "$scratch/private"
    printf '%b' "${5:-}"
  } >"$corpus/whole_run/$1"
}
whole_run sample '/ZYX /I=POINTS' "$scratch/points"
whole_run nolook '/I=POINTS /NOLOOK /UP /L=RUN.LOG' "$scratch/points"
whole_run unix '/ZYX /I=POINTS /I=MISSING' "$scratch/points-unix"
whole_run help '/H' "$scratch/points"
whole_run bad-task '/TASK=9 /I=POINTS' "$scratch/points"
whole_run disk-full '/ZYX /I=POINTS' "$scratch/points" '!space 900\n'
whole_run held-output '/I=POINTS' "$scratch/points" \
  '!fail C:\\NODELIST\\FDPOINT.PVT 1 1\n!interactive\n'
whole_run held-nodelist '/I=POINTS' "$scratch/points" \
  '!fail C:\\NODELIST\\NODELIST.351 1 0\n'
whole_run version '--version /I=POINTS' "$scratch/points"
whole_run leftover '/I=POINTS' "$scratch/points" '' \
  '\n%%\nNODELIST\\fdpoint.$$$\nBoss,2:240/1\r\n,1,half a rec'

du -sh "$corpus"
