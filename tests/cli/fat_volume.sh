#!/usr/bin/env bash
# lundrove-pak on a FAT volume, as on a USB stick: no unnamed files, no hard
# links, names that differ only in case are one file. Mounted in user space
# (mkfs.vfat on an image, fusefat); skipped (77) when either is missing.
#   bash tests/cli/fat_volume.sh <lundrove-pak>
set -uo pipefail
pak="$1"
for tool in mkfs.vfat fusefat fusermount; do
  if ! command -v "$tool" >/dev/null; then
    echo "fat_volume: $tool is not installed; skipped" >&2
    exit 77
  fi
done
if [[ ! -e /dev/fuse ]]; then
  echo "fat_volume: no /dev/fuse; skipped" >&2
  exit 77
fi

work=$(mktemp -d)
mnt="$work/mnt"
cleanup() {
  fusermount -u "$mnt" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
faults=0
fault() {
  echo "fat_volume: $1" >&2
  faults=$((faults + 1))
}

dd if=/dev/zero of="$work/fat.img" bs=1M count=16 status=none
mkfs.vfat "$work/fat.img" >/dev/null || { echo "fat_volume: mkfs.vfat failed; skipped" >&2; exit 77; }
mkdir "$mnt"
if ! fusefat -o rw+ "$work/fat.img" "$mnt" >/dev/null 2>&1; then
  echo "fat_volume: fusefat cannot mount here; skipped" >&2
  exit 77
fi

mkdir -p "$work/tree/maps/e1" "$work/tree/sound"
printf 'start' >"$work/tree/maps/start.bsp"
head -c 70000 /dev/urandom >"$work/tree/maps/e1/m1.bsp"
printf 'wav' >"$work/tree/sound/a.wav"
"$pak" create "$work/a.pak" -C "$work/tree" . || fault "create failed"

# Every entry extracted onto the volume, folders kept, nothing left beside.
mkdir "$mnt/out"
"$pak" extract "$work/a.pak" -C "$mnt/out" || fault "extract onto FAT failed"
diff -r "$work/tree" "$mnt/out" >/dev/null || fault "the extracted tree differs"
leftovers=$(find "$mnt/out" -name '.*lundrove*' | wc -l)
((leftovers == 0)) || fault "$leftovers temporary files left"

# A killed extraction leaves its temporary here (FAT makes no file without
# a name); the next extraction into that folder removes it.
mkdir -p "$work/big" "$mnt/killed"
head -c 6000000 /dev/urandom >"$work/big/big.bin"
"$pak" create "$work/big.pak" -C "$work/big" . || fault "create of the big archive failed"
"$pak" extract "$work/big.pak" -C "$mnt/killed" &
extracting=$!
for _ in $(seq 1 2000); do
  compgen -G "$mnt/killed/.big.bin.lundrove-*" >/dev/null && break
  sleep 0.005
done
kill -9 "$extracting" 2>/dev/null
wait "$extracting" 2>/dev/null
if compgen -G "$mnt/killed/.big.bin.lundrove-*" >/dev/null; then
  "$pak" extract "$work/big.pak" -C "$mnt/killed" || fault "the extraction after a kill failed"
  left=$(find "$mnt/killed" -name '.*lundrove*' | wc -l)
  ((left == 0)) || fault "the killed extraction's temporary was not removed by the next one"
  cmp -s "$work/big/big.bin" "$mnt/killed/big.bin" || fault "the extraction after a kill differs"
else
  echo "fat_volume: the extraction ended before it could be killed; that check skipped" >&2
fi

# Again: the files are replaced; with --keep-old-files kept and reported.
"$pak" extract "$work/a.pak" -C "$mnt/out" || fault "a second extract failed"
if "$pak" extract "$work/a.pak" -C "$mnt/out" --keep-old-files 2>"$work/err"; then
  fault "--keep-old-files reported nothing"
fi
[[ $(grep -c 'exists; kept' "$work/err") -eq 3 ]] || fault "not every kept file was reported"

# A.txt and a.txt are one file here: both reported, the later one stays.
mkdir "$work/case"
printf 'one' >"$work/case/A.txt"
printf 'two' >"$work/case/a.txt"
"$pak" create "$work/case.pak" -C "$work/case" . || fault "create of the case pair failed"
mkdir "$mnt/case"
if "$pak" extract "$work/case.pak" -C "$mnt/case" 2>"$work/err"; then
  fault "two entries with one output on FAT were not reported"
fi
grep -q "give the same output" "$work/err" || fault "no same-output message: $(cat "$work/err")"
[[ $(cat "$mnt/case/a.txt") == two ]] || fault "the later entry is not what stays"

# An archive written on the volume, then changed there.
"$pak" create "$mnt/onfat.pak" -C "$work/tree" . || fault "create on FAT failed"
"$pak" add "$mnt/onfat.pak" -C "$work/case" a.txt || fault "add on FAT failed"
[[ $("$pak" list "$mnt/onfat.pak" | wc -l) -eq 4 ]] || fault "the archive on FAT lacks entries"

# Changed in place there: a large entry at a page boundary, a delete, the
# gaps counted, then --compact.
head -c 2100000 /dev/urandom >"$work/big.bin"
"$pak" add "$mnt/onfat.pak" -C "$work" big.bin || fault "add of a large file in place on FAT failed"
cmp -s <("$pak" cat "$mnt/onfat.pak" big.bin) "$work/big.bin" || fault "the large entry added in place on FAT differs"
"$pak" delete "$mnt/onfat.pak" a.txt || fault "delete in place on FAT failed"
"$pak" check "$mnt/onfat.pak" | grep -q "byte(s) in gaps" || fault "check counted no gaps after the edits in place"
"$pak" delete --compact "$mnt/onfat.pak" big.bin || fault "delete --compact on FAT failed"
"$pak" diff "$work/a.pak" "$mnt/onfat.pak" || fault "the archive compacted on FAT differs"

# add makes a missing archive there; diff and cat read it back.
"$pak" add -v "$mnt/new.pak" -C "$work/tree" . >"$work/out" 2>"$work/err" || fault "add of a new archive on FAT failed"
grep -q "making a new one" "$work/err" || fault "add -v did not say the archive is new"
[[ $(wc -l <"$work/out") -eq 3 ]] || fault "add -v did not name every entry"
"$pak" diff "$work/a.pak" "$mnt/new.pak" || fault "the archive made on FAT differs"
cmp -s <("$pak" cat "$mnt/new.pak" maps/e1/m1.bsp) "$work/tree/maps/e1/m1.bsp" ||
  fault "cat from the archive on FAT gave other bytes"

if ((faults > 0)); then
  exit 1
fi
echo "fat_volume: extract, create, add, diff and cat work on FAT; a killed extraction's temporary goes"
