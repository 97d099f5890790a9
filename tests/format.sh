#!/usr/bin/env bash
# Every C++ file of the checkout is laid out as .clang-format says.
#   bash tests/format.sh <repository root>
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2
command -v clang-format >/dev/null || {
  echo "format: clang-format is not installed (scripts/bootstrap test installs it)" >&2
  exit 1
}
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp')
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "format: run clang-format -i on the files above" >&2
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format lays them out"
