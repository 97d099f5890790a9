#!/usr/bin/env bash
# Holds the layers to their walls, from what their files include:
# - the engine and the progress-line logic use the standard library and their
#   own headers only; the system's file calls stand in engine/file_posix.cpp;
# - no file outside shell/platform/qt/ (and the tests of that backend)
#   includes Qt;
# - the layers point down only: the engine includes nothing above it, the
#   display nothing of the shell.
#   bash tests/layering.sh <repository root>
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2

faults=0
fault() {
  echo "layering: $1" >&2
  faults=$((faults + 1))
}

# Lines `file:#include <x>` or `file:#include "x"` of the given files.
includes() {
  grep -H -E '^[[:space:]]*#[[:space:]]*include' "$@" 2>/dev/null
}

pure_files=$(ls engine/*.h engine/*.cpp display/progress_text.* display/counter_digits.* |
  grep -v '^engine/file_posix.cpp$')
while IFS= read -r line; do
  header=${line#*include}
  header=$(echo "$header" | tr -d '[:space:]')
  case "$header" in
    \<*\>)
      [[ "$header" =~ ^\<[a-z_]+\>$ ]] || fault "${line%%:*} includes $header, not a standard C++ header"
      ;;
    \"engine/*\") ;;
    \"display/progress_text.h\" | \"display/counter_digits.h\") ;;
    *) fault "${line%%:*} includes $header from outside its layer" ;;
  esac
done < <(includes $pure_files)

while IFS= read -r line; do
  fault "${line%%:*} includes the shell: ${line#*include}"
done < <(includes engine/* display/* | grep -E '"shell/(commands|main_window|work_screen|shell|messages)')

qt_outside=$(git ls-files --cached --others --exclude-standard '*.h' '*.cpp' 2>/dev/null |
  grep -v -E '^(shell/platform/qt/|tests/shell/platform/qt/)' |
  xargs grep -l -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' 2>/dev/null)
for file in $qt_outside; do
  fault "$file includes Qt outside shell/platform/qt/"
done

if ((faults > 0)); then
  echo "layering: $faults fault(s)" >&2
  exit 1
fi
echo "layering: every layer keeps to its wall"
