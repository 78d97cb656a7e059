#!/usr/bin/env bash
# Lists every C++ file (*.cpp, *.h outside the build folders) that clang-format, with the
# project's .clang-format, would change, with the change as a diff; exits 1 when there is one.
#   bash scripts/check_format.sh            # check
#   bash scripts/check_format.sh --fix      # format those files in place
set -euo pipefail
cd "$(dirname "$0")/.."
fix=0
[ "${1:-}" = --fix ] && fix=1
mapfile -t files < <(find . \( -path ./.git -o -path './build*' -o -path ./out \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
differ=()
for f in "${files[@]}"; do
  if ! clang-format --style=file "$f" | cmp -s - "$f"; then
    differ+=("$f")
    if [ "$fix" -eq 1 ]; then
      clang-format --style=file -i "$f"
    else
      clang-format --style=file "$f" | diff -u --label "$f" --label "$f (formatted)" "$f" - || true
    fi
  fi
done
if [ ${#differ[@]} -eq 0 ]; then
  echo "clang-format: ${#files[@]} files formatted"
  exit 0
fi
if [ "$fix" -eq 1 ]; then
  printf 'formatted: %s\n' "${differ[@]}"
  exit 0
fi
printf 'not formatted: %s\n' "${differ[@]}"
echo "${#differ[@]} of ${#files[@]} files differ from clang-format ($(clang-format --version)); bash scripts/check_format.sh --fix formats them"
exit 1
