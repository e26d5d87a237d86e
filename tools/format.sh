#!/usr/bin/env bash
# Formats the project's own C++ sources in place with .clang-format (clang-format 14, as
# Debian 12 ships it).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/format-files.sh | xargs -d '\n' clang-format -i
