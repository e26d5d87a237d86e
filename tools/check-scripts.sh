#!/usr/bin/env bash
# Every shell script of the project parses and passes shellcheck: a quoting slip once stopped
# README's first command before the app ever started.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t scripts < <(git ls-files '*.sh' '.ci/*')
status=0
for script in "${scripts[@]}"; do
  if ! bash -n "$script"; then
    status=1
  elif ! shellcheck -x "$script"; then
    status=1
  fi
done
if [ "$status" -ne 0 ]; then
  echo "A script above does not parse or fails shellcheck." >&2
  exit 1
fi
echo "Every script (${#scripts[@]}) parses and passes shellcheck."
