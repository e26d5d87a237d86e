#!/usr/bin/env bash
# Lists the project's own C++ sources, tracked by git or new and not ignored, one per line: what
# tools/format.sh formats and tools/check-format.sh checks (a new file before it is committed too).
set -euo pipefail
cd "$(dirname "$0")/.."
# A file deleted but not yet committed is still listed by git: only files that are there count.
git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | grep -E '^(Halvern|platform|island-logic|tests|fuzz|bench|tools)/' |
  while IFS= read -r file; do if [ -f "$file" ]; then printf "%s\n" "$file"; fi; done
