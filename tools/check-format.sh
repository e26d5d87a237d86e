#!/usr/bin/env bash
# Fails when a C++ source of the project differs from .clang-format's style, naming each such
# file; tools/format.sh mends them.
set -euo pipefail
cd "$(dirname "$0")/.."
report=$(tools/format-files.sh | xargs -d '\n' clang-format --dry-run --Werror 2>&1 >/dev/null || true)
offending=$(grep -E '^[^: ]+:[0-9]+:[0-9]+: error: code should be clang-formatted' <<<"$report" | cut -d: -f1 | sort -u || true)
if [ -n "$offending" ]; then
  echo "Not formatted with .clang-format (run tools/format.sh):" >&2
  while read -r file; do echo "  $file"; done <<<"$offending" >&2
  exit 1
fi
if [ -n "$report" ]; then
  echo "$report" >&2
  exit 1
fi
echo "Every C++ source is formatted."
