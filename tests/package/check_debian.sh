#!/usr/bin/env bash
# Builds the Debian packages from a clean copy of the tree (the files git
# tracks, and those it would add) with dpkg-buildpackage -us -uc -b, and
# checks them: the four packages made, their fields and dependencies (those
# of lundrove-pak only what it links), their exact file lists with owners and
# modes, stripped binaries whose debugging symbols are in the -dbgsym
# packages, the hardening, the desktop entry, the software-centre entry, the
# manual pages, what lintian --pedantic says; then installs both packages
# into a fresh Debian root (mmdebstrap) and runs each program there once,
# the window on a real X server showing an archive's rows.
#   check_debian.sh <source folder> <folder the packages are copied to>
set -euo pipefail

source=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
version=1.0
arch=$(dpkg --print-architecture)

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { echo "ok: $* [${SECONDS} s]"; }
for tool in dpkg-buildpackage dh dpkg-deb lintian hardening-check desktop-file-validate appstreamcli \
  man objdump readelf git mmdebstrap; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing (scripts/bootstrap test installs it)"; exit 1; }
done

work=$(mktemp -d)
root="$work/root"
mounts=()
cleanup() {
  local m
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  # Never across a mount that is still there.
  local start=$SECONDS
  rm -rf --one-file-system "$work"
  echo "cleaned up in $((SECONDS - start)) s"
}
trap cleanup EXIT

# --- The build, from a clean tree ---
mkdir "$work/src"
git -C "$source" ls-files -z --cached --others --exclude-standard |
  (cd "$source" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
  tar -C "$source" --null -T - -cf - | tar -C "$work/src" -xf -
start=$SECONDS
if (cd "$work/src" && dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1; then
  pass "dpkg-buildpackage -us -uc -b in $((SECONDS - start)) s"
else
  tail -n 60 "$work/build.log"
  echo "FAIL: dpkg-buildpackage"
  exit 1
fi
deb() { echo "$work/${1}_${version}_${arch}.deb"; }
for p in lundrove lundrove-pak lundrove-dbgsym lundrove-pak-dbgsym; do
  [[ -f "$(deb "$p")" ]] || fail "no $(basename "$(deb "$p")")"
done
cp "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out"/
((failures == 0)) || exit 1
pass "$(cd "$work" && ls ./*.deb | tr '\n' ' ')copied to $out"

# --- Fields ---
field() { dpkg-deb -f "$(deb "$1")" "$2"; }
for p in lundrove lundrove-pak; do
  [[ "$(field $p Package)" == "$p" && "$(field $p Version)" == "$version" &&
    "$(field $p Architecture)" == "$arch" ]] ||
    fail "$p: package, version, architecture: $(field $p Package) $(field $p Version) $(field $p Architecture)"
  [[ "$(field $p Section)" == utils && "$(field $p Priority)" == optional ]] ||
    fail "$p: section and priority: $(field $p Section) $(field $p Priority)"
  [[ "$(field $p Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "$p: maintainer: $(field $p Maintainer)"
done

dpkg-deb -x "$(deb lundrove)" "$work/lundrove"
dpkg-deb -x "$(deb lundrove-pak)" "$work/lundrove-pak"
program="$work/lundrove/usr/bin/lundrove"
pak_program="$work/lundrove-pak/usr/bin/lundrove-pak"

# linked_packages <binary>: the packages that hold the libraries it links.
linked_packages() {
  local soname library owner
  while read -r soname; do
    # awk reads to the end: leaving early would end ldconfig with SIGPIPE.
    library=$(ldconfig -p | awk -v name="$soname" '$1 == name && /x86-64/ && !found { print $NF; found = 1 }')
    [[ -n "$library" ]] || { fail "no library $soname on this system"; continue; }
    owner=$(dpkg -S "$(realpath "$library")" 2>/dev/null || dpkg -S "$library" 2>/dev/null || true)
    [[ -n "$owner" ]] || { fail "no package holds $library"; continue; }
    echo "${owner%%:*}"
  done < <(objdump -p "$1" | awk '/NEEDED/ { print $2 }')
}
depends() { field "$1" Depends | tr ',' '\n' | sed -E 's/^ *//; s/ .*//' | sort -u; }
# package, binary, the packages it needs besides the libraries it links
for row in "lundrove $program fonts-dejavu-core qt6-translations-l10n xdg-utils" "lundrove-pak $pak_program"; do
  read -r p binary named <<<"$row"
  # shellcheck disable=SC2086 # the named packages are words
  expected=$(printf '%s\n' $named $(linked_packages "$binary") | sort -u)
  if [[ "$(depends "$p")" == "$expected" ]]; then
    pass "$p depends on $(echo "$expected" | tr '\n' ' ')"
  else
    fail "$p: dependencies: $(field "$p" Depends); expected the packages $(echo "$expected" | tr '\n' ' ')"
  fi
done
field lundrove Depends | grep -E 'libqt6widgets6 \(>= [0-9.]+\)' >/dev/null || fail "lundrove: no versioned Qt dependency"
depends lundrove-pak | grep -E 'qt|libx|libgl' >/dev/null && fail "lundrove-pak depends on graphical libraries"
# The mount needs fusermount3 for users who are not root.
[[ "$(field lundrove-pak Recommends)" == fuse3 ]] || fail "lundrove-pak recommends '$(field lundrove-pak Recommends)', not fuse3"

# --- Files ---
# listing <package>: its files (not folders) as mode, owner and path.
listing() { dpkg-deb -c "$(deb "$1")" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3; }
expected_lundrove=$(
  {
    echo "-rwxr-xr-x root/root ./usr/bin/lundrove"
    for name in share/applications/lundrove.desktop share/doc/lundrove/changelog.gz \
      share/doc/lundrove/copyright share/man/man1/lundrove.1.gz \
      share/lintian/overrides/lundrove share/metainfo/io.github.lundrove.lundrove.metainfo.xml; do
      echo "-rw-r--r-- root/root ./usr/$name"
    done
    for size in 16 24 32 48 64 128 256; do
      echo "-rw-r--r-- root/root ./usr/share/icons/hicolor/${size}x${size}/apps/lundrove.png"
    done
  } | sort -k3
)
expected_pak=$(
  {
    echo "-rwxr-xr-x root/root ./usr/bin/lundrove-pak"
    for name in share/doc/lundrove-pak/changelog.gz share/doc/lundrove-pak/copyright \
      share/lintian/overrides/lundrove-pak share/man/man1/lundrove-pak.1.gz; do
      echo "-rw-r--r-- root/root ./usr/$name"
    done
    # The shells' completions, when the tree has them.
    if [[ -f "$source/cli/completion/lundrove-pak.bash" ]]; then
      echo "-rw-r--r-- root/root ./usr/share/bash-completion/completions/lundrove-pak"
    fi
    if [[ -f "$source/cli/completion/_lundrove-pak" ]]; then
      echo "-rw-r--r-- root/root ./usr/share/zsh/vendor-completions/_lundrove-pak"
    fi
  } | sort -k3
)
for row in "lundrove expected_lundrove" "lundrove-pak expected_pak"; do
  read -r p expected <<<"$row"
  if [[ "$(listing "$p")" == "${!expected}" ]]; then
    pass "$p: $(listing "$p" | wc -l) files, owned by root, modes 755 and 644"
  else
    fail "$p: file list differs:"
    diff <(echo "${!expected}") <(listing "$p") || true
  fi
  dirs=$(dpkg-deb -c "$(deb "$p")" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")')
  [[ -z "$dirs" ]] || fail "$p: folders not 755 root: $dirs"
done

# --- Stripped binaries, their symbols in -dbgsym, the hardening ---
for row in "$program lundrove-dbgsym" "$pak_program lundrove-pak-dbgsym"; do
  read -r binary dbgsym <<<"$row"
  name=$(basename "$binary")
  if readelf -S "$binary" | grep -E '\.(symtab|debug_info)' >/dev/null; then
    fail "$name is not stripped"
  fi
  id=$(readelf -n "$binary" | awk '/Build ID:/ { print $3 }')
  if [[ -n "$id" ]] && dpkg-deb -c "$(deb "$dbgsym")" | grep -F "./usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" >/dev/null; then
    pass "$name: stripped, its symbols in $dbgsym (build id $id)"
  else
    fail "$name: no symbols for build id '$id' in $dbgsym"
  fi
  hardening=$(hardening-check "$binary" 2>&1 || true)
  if echo "$hardening" | grep -E '^ (Position Independent Executable|Stack protected|Fortify Source functions|Read-only relocations|Immediate binding): no' >/dev/null; then
    fail "$name: hardening-check:"
    echo "$hardening"
  else
    pass "$name: hardening-check: $(echo "$hardening" | tail -n +2 | grep -v '^'$'\t' | sed -E 's/^ +//' | tr '\n' ';')"
  fi
done

# Every compile and link line of the build took the flags dpkg-buildflags
# gives for the hardening.
compiles=$(grep -E '^\[[0-9]+/[0-9]+\] /usr/bin/c\+\+ .* -c ' "$work/build.log" || true)
links=$(grep -E '^\[[0-9]+/[0-9]+\] : && /usr/bin/c\+\+ .* -o (shell/lundrove|cli/lundrove-pak) ' "$work/build.log" || true)
if [[ -n "$compiles" && -n "$links" ]] &&
  ! echo "$compiles" | grep -v -e '-fstack-protector-strong' >/dev/null &&
  ! echo "$compiles" | grep -v -e '-D_FORTIFY_SOURCE=2' >/dev/null &&
  ! echo "$links" | grep -v -e '-Wl,-z,now' >/dev/null; then
  pass "$(echo "$compiles" | wc -l) compile lines with -D_FORTIFY_SOURCE=2 -fstack-protector-strong, $(echo "$links" | wc -l) links with -z now"
else
  fail "compile or link lines without the hardening flags (or none found in the build log)"
fi

# --- Desktop entry, software-centre entry, manual pages ---
desktop="$work/lundrove/usr/share/applications/lundrove.desktop"
desktop-file-validate "$desktop" && pass "desktop-file-validate" || fail "desktop-file-validate"
grep -qx 'Exec=lundrove %f' "$desktop" || fail "the desktop entry does not hand over a file"
grep -qx 'MimeType=application/x-pak;' "$desktop" || fail "the desktop entry declares no PAK type"
# The type is the system's own: "PACK" at offset 0 and *.pak.
mime=/usr/share/mime/packages/freedesktop.org.xml
pak_type() { awk '/<mime-type type="application\/x-pak">/,/<\/mime-type>/' "$mime"; }
if [[ -f $mime ]] && pak_type | grep -q 'offset="0" type="string" value="PACK"' &&
  pak_type | grep 'pattern="\*.pak"' >/dev/null; then
  pass "application/x-pak is shared-mime-info's (PACK at 0, *.pak)"
else
  fail "shared-mime-info does not define application/x-pak with PACK at 0 and *.pak"
fi
metainfo=$(ls "$work"/lundrove/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net --pedantic "$metainfo" && pass "appstreamcli validate --pedantic" ||
  fail "appstreamcli validate --pedantic"
# What the entry must say, and the screenshot it shows, committed in the tree.
for line in '<id>io.github.lundrove.lundrove</id>' '<project_license>MIT</project_license>' \
  '<launchable type="desktop-id">lundrove.desktop</launchable>' '<url type="homepage">https://' \
  '<binary>lundrove</binary>' '<binary>lundrove-pak</binary>' '<mediatype>application/x-pak</mediatype>'; do
  grep -F -- "$line" "$metainfo" >/dev/null || fail "the software-centre entry lacks $line"
done
screenshot=$(sed -n 's|.*<image[^>]*>[^<]*/main/\([^<]*\)</image>.*|\1|p' "$metainfo")
[[ -n "$screenshot" && -f "$source/$screenshot" ]] ||
  fail "the software-centre entry's screenshot '$screenshot' is not in the tree"
# page, package, a line of its synopsis (spaces squeezed: the page is justified)
for row in "lundrove.1 lundrove lundrove [archive]" "lundrove-pak.1 lundrove-pak lundrove-pak list ARCHIVE"; do
  read -r page p synopsis <<<"$row"
  file="$work/$p/usr/share/man/man1/$page.gz"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null || true)
  [[ -z "$warnings" ]] && pass "$page renders without warnings" || fail "$page: $warnings"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>/dev/null | tr -s " " | grep -F "$synopsis" >/dev/null ||
    fail "$page has no synopsis '$synopsis'"
done

# --- lintian: no error, no warning, pedantic and informational tags shown ---
changes=$(ls "$work"/lundrove_${version}_"$arch".changes)
if lintian --pedantic -I --fail-on error,warning "$changes" >"$work/lintian.log" 2>&1; then
  pass "lintian --pedantic -I: no error or warning"
else
  fail "lintian --pedantic -I:"
fi
grep -E '^[EWIPX]:' "$work/lintian.log" | sed 's/^/  lintian /' || true

# --- Both packages in a fresh Debian root, each program run once ---
# The packages go in at the same path inside, where apt hands them to dpkg.
debs="$work/debs"
mkdir "$debs"
cp "$(deb lundrove)" "$(deb lundrove-pak)" "$debs"/
start=$SECONDS
if mmdebstrap --variant=apt --quiet \
  --setup-hook="mkdir -p \"\$1$debs\"" --setup-hook="copy-in $debs/$(basename "$(deb lundrove)") $debs/$(basename "$(deb lundrove-pak)") $debs" \
  --include="$debs/$(basename "$(deb lundrove)")" --include="$debs/$(basename "$(deb lundrove-pak)")" \
  --customize-hook="rm -rf \"\$1$debs\"" \
  bookworm "$root" >"$work/mmdebstrap.log" 2>&1; then
  pass "a fresh root with both packages in $((SECONDS - start)) s ($(du -sm "$root" | cut -f1) MB)"
else
  tail -n 30 "$work/mmdebstrap.log"
  fail "mmdebstrap with both packages"
fi
if [[ -x "$root/usr/bin/lundrove-pak" ]]; then
  mount -t proc proc "$root/proc" && mounts+=("$root/proc")
  printf 'PACK\014\000\000\000\000\000\000\000' >"$root/tmp/empty.pak"
  listed=$(chroot "$root" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 lundrove-pak list /tmp/empty.pak 2>&1) &&
    version_line=$(chroot "$root" env -i PATH=/usr/bin:/bin lundrove-pak --version 2>&1) &&
    [[ -z "$listed" && "$version_line" == *"$version"* ]] &&
    pass "lundrove-pak runs in the fresh root: $version_line" ||
    fail "lundrove-pak in the fresh root: $listed $version_line"

  # The window: the real-display check, with the program started inside the
  # root. Its scratch folder is seen at the same path inside and out.
  shared="$work/shared"
  mkdir -p "$shared" "$root$shared"
  mount --bind "$shared" "$root$shared" && mounts+=("$root$shared")
  cat >"$work/lundrove-in-root" <<EOF
#!/bin/sh
exec chroot "$root" /bin/sh -c 'cd "\$0" && exec /usr/bin/lundrove "\$@"' "\$PWD" "\$@"
EOF
  chmod +x "$work/lundrove-in-root"
  if TMPDIR="$shared" bash "$source/tests/smoke/xvfb_open_archive.sh" "$work/lundrove-in-root" \
    "$source/resources/art" >"$work/smoke.log" 2>&1; then
    pass "lundrove from the fresh root shows an archive's rows on a real X server"
  else
    status=$?
    if ((status == 77)); then
      echo "skipped: the real-display check (no Xvfb)"
    else
      cat "$work/smoke.log"
      fail "lundrove in the fresh root"
    fi
  fi
fi

if ((failures > 0)); then
  echo "FAIL: $failures check(s) of the Debian packages failed"
  exit 1
fi
echo "PASS: the Debian packages"
