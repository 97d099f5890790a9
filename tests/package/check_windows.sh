#!/usr/bin/env bash
# Checks the Windows downloads of a built windows preset: the version
# resource and the manifest of both programs; the ZIP (cpack -G ZIP) with
# both programs stripped, the licence and the README; and the installer
# under Wine, twice: in a system where no program opens .pak files yet, and
# in one where another program is the default. Each time: a silent install
# (/S), the files, the Start-menu entry and the registry keys there, the
# default program of .pak left as it was found, the window started from the
# installed lundrove.exe on a real X server and lundrove-pak.exe answering;
# then a silent uninstall, after which the program's folder, its Start-menu
# entry and every key it wrote are gone and the classes' keys are as before.
#   check_windows.sh <windows build folder> <source folder>
# Exit 77 (skipped) only when Wine, Xvfb or xdotool is not installed.
set -euo pipefail

build=$(realpath "$1")
source=$(realpath "$2")
version=1.0

source "$source/tests/smoke/lib.sh"
skip_without wine wineboot wineserver Xvfb xdotool
need x86_64-w64-mingw32-windres x86_64-w64-mingw32-objdump cpack unzip cmp

failures=0
check_failed() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# --- Version resource and manifest ---
# expected description, program
for row in "lundrove.exe|Lundrove, \\311diteur / Extracteur de fichiers Pak|shell/lundrove.exe" \
  "lundrove-pak.exe|Lundrove, PAK archives from the command line|cli/lundrove-pak.exe"; do
  IFS='|' read -r name description exe <<<"$row"
  rc="$work/$name.rc"
  x86_64-w64-mingw32-windres -i "$build/$exe" -O rc -o "$rc"
  for pattern in '^1 VERSIONINFO' '^ FILEVERSION 1, 0, 0, 0$' '^ PRODUCTVERSION 1, 0, 0, 0$' \
    "VALUE \"FileVersion\", L?\"$version\"$" "VALUE \"ProductVersion\", L?\"$version\"$" \
    "VALUE \"OriginalFilename\", L?\"$name\"$" \
    'VALUE "LegalCopyright", L?"Copyright \(c\) 2026 The Lundrove team, MIT licence"$' \
    '^1 24 /\* RT_MANIFEST \*/$'; do
    grep -E -- "$pattern" "$rc" >/dev/null || check_failed "$name: its resources lack $pattern"
  done
  grep -F -e "VALUE \"FileDescription\", L\"$description\"" -e "VALUE \"FileDescription\", \"$description\"" "$rc" \
    >/dev/null || check_failed "$name: its resources lack the description $description"
  # The manifest's text, from the strings windres lists it as, one a line.
  manifest=$(sed -n '/^1 24/,/^END/p' "$rc" | sed '1,2d;$d' | sed -E 's/^ *"//; s/"$//; s/""/"/g; s/\\n$//')
  for needle in '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>' \
    '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>' \
    '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' 'level="asInvoker"'; do
    grep -F -- "$needle" <<<"$manifest" >/dev/null || check_failed "$name: the manifest lacks $needle"
  done
  grep -i 'Common-Controls' <<<"$manifest" >/dev/null && check_failed "$name: the manifest asks for the common controls 6"
  pass "$name: version resource and manifest"
done

# stripped <exe>: whether it has no symbols and no debugging sections.
stripped() {
  ! x86_64-w64-mingw32-objdump -h "$1" | grep -E '\.debug_' >/dev/null &&
    [[ "$(x86_64-w64-mingw32-objdump -t "$1" | grep -c '^\[')" == 0 ]]
}

# --- The ZIP ---
rm -f "$build/lundrove-$version-win64.zip"
(cd "$build" && cpack -G ZIP >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack -G ZIP"; }
zip="$build/lundrove-$version-win64.zip"
unzip -q "$zip" -d "$work/zip"
listed=$(cd "$work/zip" && find . -type f | sort | tr '\n' ' ')
expected="./lundrove-$version-win64/LICENSE.txt ./lundrove-$version-win64/README.md ./lundrove-$version-win64/lundrove-pak.exe ./lundrove-$version-win64/lundrove.exe "
[[ "$listed" == "$expected" ]] || check_failed "the ZIP holds $listed"
for exe in lundrove.exe lundrove-pak.exe; do
  stripped "$work/zip/lundrove-$version-win64/$exe" || check_failed "$exe in the ZIP is not stripped"
done
cmp -s "$work/zip/lundrove-$version-win64/LICENSE.txt" "$source/LICENSE" || check_failed "the ZIP's licence"
pass "$(basename "$zip"), $(stat -c %s "$zip") bytes: $listed"

# --- The installer under Wine ---
setup="$build/lundrove-$version-setup.exe"
[[ -f "$setup" ]] || fail "no $(basename "$setup") in $build"
pass "$(basename "$setup"), $(stat -c %s "$setup") bytes"

export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=C.UTF-8 LC_ALL=C.UTF-8
smoke_before_display_goes() { wineserver -k 2>/dev/null || true; }
start_xvfb

classes='HKLM\Software\Classes'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lundrove'
# reg_value <key> <value name, or "" for the default>: its data, or nothing.
reg_value() {
  local out
  if [[ -z $2 ]]; then
    out=$(wine reg query "$1" /ve 2>/dev/null) || return 0
  else
    out=$(wine reg query "$1" /v "$2" 2>/dev/null) || return 0
  fi
  tr -d '\r' <<<"$out" | awk -F '    ' 'NF >= 4 { print $4 }'
}
reg_has_key() { wine reg query "$1" >/dev/null 2>&1; }
# What the installer may touch, for the before-and-after comparison.
snapshot() {
  wine reg export "$classes" "$work/classes.reg" /y >/dev/null 2>&1
  iconv -f UTF-16LE -t UTF-8 "$work/classes.reg" | tr -d '\r'
  reg_has_key "$uninstall_key" && echo "uninstall key present"
  (cd "$WINEPREFIX/drive_c" && find "Program Files" ProgramData/Microsoft/Windows -print 2>/dev/null | sort)
}

# One prefix: first as Wine makes it, then with another program made the
# default of .pak after the first uninstall.
export WINEPREFIX="$work/prefix"
step "a new Wine prefix"
wineboot -i >/dev/null 2>&1
wineserver -w
for case in fresh other-default; do
  if [[ $case == other-default ]]; then
    wine reg add "$classes\\.pak" /ve /d Other.Pak /f >/dev/null 2>&1
    wine reg add "$classes\\.pak\\OpenWithProgids" /v Other.Pak /d "" /f >/dev/null 2>&1
    wine reg add "$classes\\Other.Pak\\shell\\open\\command" /ve /d "other.exe %1" /f >/dev/null 2>&1
    wineserver -w
  fi
  snapshot >"$work/before-$case"

  step "$case: silent install"
  wine "$setup" /S
  wineserver -w
  folder="$WINEPREFIX/drive_c/Program Files/Lundrove"
  files=$(cd "$folder" 2>/dev/null && ls | tr '\n' ' ')
  [[ "$files" == "LICENSE.txt lundrove-pak.exe lundrove.exe uninstall.exe " ]] ||
    check_failed "$case: the program's folder holds '$files'"
  for exe in lundrove.exe lundrove-pak.exe; do
    [[ -f "$folder/$exe" ]] && { stripped "$folder/$exe" || check_failed "$case: the installed $exe is not stripped"; }
  done
  [[ -f "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Lundrove.lnk" ]] ||
    check_failed "$case: no Start-menu entry"
  command="$(reg_value "$classes\\Lundrove.Pak\\shell\\open\\command" "")"
  [[ "$command" == '"C:\Program Files\Lundrove\lundrove.exe" "%1"' ]] ||
    check_failed "$case: Lundrove.Pak opens with '$command'"
  reg_has_key "$classes\\.pak\\OpenWithProgids" && [[ -n "$(wine reg query "$classes\\.pak\\OpenWithProgids" /v Lundrove.Pak 2>/dev/null)" ]] ||
    check_failed "$case: Lundrove.Pak is not among the programs that open .pak"
  [[ "$(reg_value "$classes\\Applications\\lundrove.exe\\shell\\open\\command" "")" == "$command" ]] ||
    check_failed "$case: no Applications\\lundrove.exe entry"
  [[ "$(reg_value "$uninstall_key" QuietUninstallString)" == '"C:\Program Files\Lundrove\uninstall.exe" /S' ]] ||
    check_failed "$case: no uninstall entry"
  default=$(reg_value "$classes\\.pak" "")
  expected_default=Lundrove.Pak
  [[ $case == other-default ]] && expected_default=Other.Pak
  [[ "$default" == "$expected_default" ]] || check_failed "$case: .pak opens with '$default', expected $expected_default"
  pass "$case: installed; .pak opens with $default"

  step "$case: the installed programs"
  answer=$(wine "C:\\Program Files\\Lundrove\\lundrove-pak.exe" --version 2>&1 | tr -d '\r')
  [[ "$answer" == "lundrove-pak $version" ]] || check_failed "$case: the installed lundrove-pak.exe says '$answer'"
  (cd "$work" && wine "C:\\Program Files\\Lundrove\\lundrove.exe" >"$work/program.log" 2>&1) &
  program_pid=$!
  wait_until 60 "no window titled \"Lundrove Version 1.0\" from the installed lundrove.exe" find_main_window
  pass "$case: the window of the installed lundrove.exe is up"
  wineserver -k 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
  main_window=""

  step "$case: silent uninstall"
  wine "C:\\Program Files\\Lundrove\\uninstall.exe" /S
  wineserver -w
  snapshot >"$work/after-$case"
  if diff -u "$work/before-$case" "$work/after-$case" >"$work/left-$case.diff"; then
    pass "$case: uninstalled; the classes' keys, the program's folder and the Start menu are as before"
  else
    check_failed "$case: the uninstaller left:"
    head -n 40 "$work/left-$case.diff"
  fi
  wineserver -k 2>/dev/null || true
done

if ((failures > 0)); then
  echo "FAIL: $failures check(s) of the Windows downloads failed"
  exit 1
fi
echo "PASS: the Windows downloads"
