#!/usr/bin/env bash
# Makes the Debian package from a configured and built tree (cpack -G DEB)
# and checks it: its name, fields and dependencies, its exact file list with
# owners and modes, the desktop entry, the software-centre entry and the
# manual page, what lintian says, and finally that the program unpacked from
# it (dpkg-deb -x) starts on a real X server with an archive on its command
# line and shows that archive's rows.
#   check_deb.sh <build folder> <source folder>
set -euo pipefail

build=$(realpath "$1")
source=$(realpath "$2")
deb="$build/lundrove_1.0_amd64.deb"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }
for tool in cpack dpkg-deb lintian desktop-file-validate appstreamcli man objdump; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing (scripts/bootstrap test installs it)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rm -f "$deb"
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
[[ -f "$deb" ]] || { echo "FAIL: cpack made no $(basename "$deb")"; exit 1; }
pass "$(basename "$deb"), $(stat -c %s "$deb") bytes"

# --- Fields ---
field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == lundrove && "$(field Version)" == 1.0 && "$(field Architecture)" == amd64 ]] ||
  fail "package, version, architecture: $(field Package) $(field Version) $(field Architecture)"
[[ "$(field Section)" == utils && "$(field Priority)" == optional ]] ||
  fail "section and priority: $(field Section) $(field Priority)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "maintainer: $(field Maintainer)"

# The dependencies: the three named ones, and for the rest exactly the
# packages that hold the libraries the program links.
dpkg-deb -x "$deb" "$work/root"
program="$work/root/usr/bin/lundrove"
linked=()
while read -r soname; do
  # awk reads to the end: leaving early would end ldconfig with SIGPIPE.
  library=$(ldconfig -p | awk -v name="$soname" '$1 == name && /x86-64/ && !found { print $NF; found = 1 }')
  [[ -n "$library" ]] || { fail "no library $soname on this system"; continue; }
  owner=$(dpkg -S "$(realpath "$library")" 2>/dev/null || dpkg -S "$library" 2>/dev/null || true)
  [[ -n "$owner" ]] || { fail "no package holds $library"; continue; }
  linked+=("${owner%%:*}")
done < <(objdump -p "$program" | awk '/NEEDED/ { print $2 }')
expected=$(printf '%s\n' fonts-dejavu-core qt6-translations-l10n xdg-utils "${linked[@]}" | sort -u)
actual=$(field Depends | tr ',' '\n' | sed -E 's/^ *//; s/ .*//' | sort -u)
if [[ "$actual" == "$expected" ]]; then
  pass "depends on $(echo "$actual" | tr '\n' ' ')"
else
  fail "dependencies: $(field Depends); expected the packages $(echo "$expected" | tr '\n' ' ')"
fi
echo "$(field Depends)" | grep -E 'libqt6widgets6 \(>= [0-9.]+\)' >/dev/null || fail "no versioned Qt dependency"

# --- Files ---
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3)
expected_files=$(
  {
    echo "-rwxr-xr-x root/root ./usr/bin/lundrove"
    echo "-rwxr-xr-x root/root ./usr/bin/lundrove-pak"
    for name in share/applications/lundrove.desktop share/doc/lundrove/changelog.gz \
      share/doc/lundrove/copyright share/man/man1/lundrove.1.gz \
      share/man/man1/lundrove-pak.1.gz share/metainfo/org.example.lundrove.metainfo.xml; do
      echo "-rw-r--r-- root/root ./usr/$name"
    done
    for size in 16 24 32 48 64 128 256; do
      echo "-rw-r--r-- root/root ./usr/share/icons/hicolor/${size}x${size}/apps/lundrove.png"
    done
  } | sort -k3
)
if [[ "$files" == "$expected_files" ]]; then
  pass "$(echo "$files" | wc -l) files, owned by root, modes 755 and 644"
else
  fail "file list differs:"
  diff <(echo "$expected_files") <(echo "$files") || true
fi
dirs=$(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")')
[[ -z "$dirs" ]] || fail "folders not 755 root: $dirs"
for binary in "$program" "$work/root/usr/bin/lundrove-pak"; do
  file "$binary" | grep 'stripped' >/dev/null && ! file "$binary" | grep 'not stripped' >/dev/null ||
    fail "$(basename "$binary") is not stripped: $(file -b "$binary")"
done

# --- Desktop entry, software-centre entry, manual page ---
desktop="$work/root/usr/share/applications/lundrove.desktop"
desktop-file-validate "$desktop" && pass "desktop-file-validate" || fail "desktop-file-validate"
grep -qx 'Exec=lundrove %f' "$desktop" || fail "the desktop entry does not hand over a file"
grep -qx 'MimeType=application/x-pak;' "$desktop" || fail "the desktop entry declares no PAK type"
# The type is the system's own: "PACK" at offset 0 and *.pak.
mime=/usr/share/mime/packages/freedesktop.org.xml
if [[ -f $mime ]] && awk '/<mime-type type="application\/x-pak">/,/<\/mime-type>/' "$mime" |
  grep -q 'offset="0" type="string" value="PACK"' &&
  awk '/<mime-type type="application\/x-pak">/,/<\/mime-type>/' "$mime" | grep 'pattern="\*.pak"' >/dev/null; then
  pass "application/x-pak is shared-mime-info's (PACK at 0, *.pak)"
else
  fail "shared-mime-info does not define application/x-pak with PACK at 0 and *.pak"
fi
appstreamcli validate --no-net --pedantic "$work/root/usr/share/metainfo/org.example.lundrove.metainfo.xml" &&
  pass "appstreamcli validate" || fail "appstreamcli validate"
grep -q '<launchable type="desktop-id">lundrove.desktop</launchable>' \
  "$work/root/usr/share/metainfo/org.example.lundrove.metainfo.xml" || fail "metainfo names no desktop entry"
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$work/root/usr/share/man/man1/lundrove.1.gz" 2>&1 >/dev/null || true)
[[ -z "$man_warnings" ]] && pass "lundrove.1 renders without warnings" || fail "lundrove.1: $man_warnings"
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$work/root/usr/share/man/man1/lundrove.1.gz" 2>/dev/null | grep 'lundrove \[archive\]' >/dev/null ||
  fail "lundrove.1 has no synopsis"
pak_page="$work/root/usr/share/man/man1/lundrove-pak.1.gz"
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$pak_page" 2>&1 >/dev/null || true)
[[ -z "$man_warnings" ]] && pass "lundrove-pak.1 renders without warnings" || fail "lundrove-pak.1: $man_warnings"
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$pak_page" 2>/dev/null | grep 'lundrove-pak list ARCHIVE' >/dev/null ||
  fail "lundrove-pak.1 has no synopsis"

# --- lintian: no error, no warning ---
if lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1; then
  pass "lintian: no error or warning"
else
  fail "lintian:"
fi
grep -E '^[EWI]:' "$work/lintian.log" | sed 's/^/  lintian /' || true

# --- The unpacked program on a real X server ---
bash "$source/tests/smoke/xvfb_open_archive.sh" "$program" "$source/resources/art" \
  "$build/package-screenshot.png" && pass "the unpacked program shows the archive's rows" || {
  status=$?
  (( status == 77 )) && echo "skipped: the real-display check (no Xvfb)" || fail "the unpacked program"
}

if (( failures > 0 )); then
  echo "FAIL: $failures check(s) of the package failed"
  exit 1
fi
echo "PASS: the package"
