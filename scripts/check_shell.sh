#!/usr/bin/env bash
# Runs shellcheck over every shell script under scripts/, tests/ and bench/ (settings in
# .shellcheckrc: sourced files are followed). Prints what it finds; exits 1 when it finds anything.
#   bash scripts/check_shell.sh
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t scripts < <(find scripts tests bench -name '*.sh' -type f | sort)
shellcheck "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts clean"
