#!/usr/bin/env bash
# Holds the layers to their walls, from what their files include. Each layer
# may include its own headers and those of the layers below it:
#
#   shell/         the program: everything below, one backend in main.cpp
#   display/       the contract and the engine
#   cli/           the engine and the system layer
#   platform/qt/   the contract, the resource reader, the engine and the
#                  system layer
#   platform/win32/ as the Qt backend
#   platform/res/  the contract and the system layer's character set only
#   platform/      (the contract, the checks in front of the backends and
#                  the forwarding base of decorators) nothing but itself
#   engine/        the system layer
#   system/        nothing but itself
#
# and, for the headers between angle brackets:
# - the system layer, the engine, the resource reader, the contract and the
#   progress-line logic use the standard library only; the system's own
#   calls stand in the system layer's files named *_posix.cpp and *_win32.cpp
#   (and *_fuse.cpp, the mount through libfuse3);
# - cli/ uses the standard library only; its main.cpp alone includes the
#   C runtime's <io.h> and <fcntl.h> on Windows (standard output in binary
#   mode); terminals and the wide command line come through the system layer;
# - Qt is included only in platform/qt/, its tests and the bare Qt window
#   the start-up benchmark compares with (bench/platform/qt/);
# - windows.h only in platform/win32/, the system layer's Windows files and
#   the tests of both, the tests that run the Windows lundrove-pak, and the
#   bare Win32 window of the start-up benchmark (bench/platform/win32/).
#   bash tests/layering.sh <repository root>
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2

faults=0
fault() {
  echo "layering: $1" >&2
  faults=$((faults + 1))
}

# The C++ files of the checkout, committed or not, under the given folders.
sources() {
  git ls-files --cached --others --exclude-standard -- "$@" 2>/dev/null | grep -E '\.(h|cpp)$'
}

# Lines `file:header` for every #include of the given files, the header with
# its quotes or angle brackets.
includes() {
  [[ $# -gt 0 ]] || return 0
  grep -H -E '^[[:space:]]*#[[:space:]]*include' "$@" 2>/dev/null |
    sed -E 's/^([^:]*):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"][^>"]*[>"]).*/\1:\2/'
}

# wall <name> <allowed quoted prefixes (regex)> <files...>: every quoted
# include of the files must match the allowed prefixes.
wall() {
  local name="$1" allowed="$2"
  shift 2
  while IFS= read -r line; do
    local file=${line%%:*} header=${line#*:}
    case "$header" in
      \"*\")
        [[ "${header:1:-1}" =~ ^($allowed) ]] || fault "$file ($name) includes $header"
        ;;
    esac
  done < <(includes "$@")
}

# standard_only <files...>: every angle-bracket include is a standard C++
# header (lower-case letters and underscores, no extension).
standard_only() {
  while IFS= read -r line; do
    local file=${line%%:*} header=${line#*:}
    case "$header" in
      \<*\>)
        [[ "$header" =~ ^\<[a-z_]+\>$ ]] || fault "$file includes $header, not a standard C++ header"
        ;;
    esac
  done < <(includes "$@")
}

mapfile -t system < <(sources system | grep -v -E '^system/[a-z_]+_(posix|win32|fuse)\.cpp$')
mapfile -t system_files < <(sources system)
mapfile -t engine < <(sources engine)
mapfile -t contract < <(sources 'platform/*.h' 'platform/*.cpp' | grep -E '^platform/[^/]+$')
mapfile -t res < <(sources platform/res)
mapfile -t backends < <(sources platform/qt platform/win32)
mapfile -t progress_text < <(sources 'display/progress_text.*' 'display/counter_digits.*')
mapfile -t display < <(sources display)
mapfile -t cli < <(sources cli)
mapfile -t cli_pure < <(sources cli | grep -v -E '^cli/main\.cpp$')

wall system 'system/' "${system_files[@]}"
wall engine 'engine/|system/' "${engine[@]}"
wall contract 'platform/[a-z0-9_]+\.h' "${contract[@]}"
wall 'resource reader' 'platform/res/|platform/(platform|win32_constants)\.h|system/win1252\.h' \
  "${res[@]}"
wall backend 'platform/|engine/|system/' "${backends[@]}"
wall display 'display/|platform/(platform|win32_constants)\.h|engine/|system/' "${display[@]}"
wall cli 'cli/|engine/|system/' "${cli[@]}"
standard_only "${system[@]}" "${engine[@]}" "${contract[@]}" "${res[@]}" "${progress_text[@]}" "${cli_pure[@]}"

while IFS= read -r line; do
  fault "${line%%:*} includes Qt outside platform/qt/: ${line#*:}"
done < <(includes $(sources . | grep -v -E '^(platform/qt/|tests/platform/qt/|bench/platform/qt/)') | grep -E ':<Q')

while IFS= read -r line; do
  fault "${line%%:*} includes windows.h outside the Windows layers: ${line#*:}"
done < <(includes $(sources . | grep -v -E '^(platform/win32/|tests/platform/win32/|bench/platform/win32/|system/[a-z_]+_win32\.cpp|tests/engine/win32/|tests/cli/win32/)') |
  grep -i -E ':<windows\.h>')

if ((faults > 0)); then
  echo "layering: $faults fault(s)" >&2
  exit 1
fi
echo "layering: every layer keeps to its wall"
