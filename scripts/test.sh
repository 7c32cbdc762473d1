#!/usr/bin/env bash
# Builds and runs the unit tests of one tree. test.sh [DIR [cmake options...]]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}; shift || true
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" "$dir" "$@"
jobs=$(nproc 2>/dev/null || echo 2)
cd "$here/$dir"
ctest --output-on-failure -j "$jobs"
