#!/usr/bin/env bash
# Holds the product's rooms in their layers (tools/check-layers.py says how): first checks the
# check against its table of wrong includes, then checks the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
python3 tools/check-layers.py --self-test
exec python3 tools/check-layers.py
