#!/usr/bin/env bash
# Runs the full-volume tests of a Windows test program under Wine on a real,
# small FAT volume: a 1 MiB image made with mkfs.vfat and mounted through
# fusefat, which Wine sees under its Z: drive. The program finds the volume
# in LUNDROVE_FULL_VOLUME. Exits 77 (skipped) when FUSE or the tools are
# missing.
#   tests/wine/full_volume.sh program.exe
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)

for tool in mkfs.vfat fusefat fusermount; do
  command -v "$tool" >/dev/null || {
    echo "full_volume: $tool is not installed (scripts/bootstrap windows installs it)" >&2
    exit 77
  }
done
[[ -c /dev/fuse ]] || {
  echo "full_volume: no /dev/fuse here" >&2
  exit 77
}

scratch=$(mktemp -d)
volume=$scratch/volume
cleanup() {
  fusermount -u "$volume" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

mkdir "$volume"
mkfs.vfat -C "$scratch/fat.img" 1024 >/dev/null || exit 1
fusefat -o rw+ "$scratch/fat.img" "$volume" >/dev/null 2>&1 || exit 1

LUNDROVE_FULL_VOLUME="Z:${volume//\//\\}" "$here/run.sh" "$program" \
  --gtest_filter='Win32FullVolume.*' --gtest_brief=1
