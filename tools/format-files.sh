#!/usr/bin/env bash
# Lists the project's own C++ sources, tracked by git, one per line: what tools/format.sh
# formats and tools/check-format.sh checks.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -- '*.cpp' '*.h' | grep -E '^(Halvern|platform|island-logic|tests|fuzz|bench|tools)/'
