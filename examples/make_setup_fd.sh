#!/bin/sh
# Writes a FrontDoor SETUP.FD that holds only what TARNVEK reads from it:
# the nodelist path at byte offset 9903 and the first user's name at 10069,
# each NUL-terminated, in an otherwise all-NUL file of FrontDoor's 14699 bytes.
#
# usage: make_setup_fd.sh [OUTPUT [NODELIST-PATH [SYSOP-NAME]]]
# The defaults rebuild the committed examples/fd/FD/SETUP.FD.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/fd/FD/SETUP.FD}
# shellcheck disable=SC1003 # a DOS path ends in a backslash
nodelist_path=${2:-'C:\FD\NODELIST\'}
sysop_name=${3:-'Malin Ostervold'}

# A string runs into the next field's slot only if it is longer than the
# slot; FrontDoor's slots are 71 and 31 bytes including the NUL.
if [ ${#nodelist_path} -gt 70 ] || [ ${#sysop_name} -gt 30 ]; then
  echo "make_setup_fd.sh: path or name too long for its SETUP.FD field" >&2
  exit 2
fi

# printf '%s' copies backslashes as they are; the all-NUL file already holds
# the terminating NUL after each string.
head -c 14699 /dev/zero >"$out"
printf '%s' "$nodelist_path" |
  dd of="$out" bs=1 seek=9903 conv=notrunc 2>/dev/null
printf '%s' "$sysop_name" |
  dd of="$out" bs=1 seek=10069 conv=notrunc 2>/dev/null
