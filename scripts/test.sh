#!/usr/bin/env bash
# Builds and runs the unit tests of one tree. test.sh [DIR [cmake options...]]
# The tests labelled logic need no GL device and are always run with EGL pointed at no driver
# (`ctest -L logic` runs them alone); those labelled gl draw and compare pictures.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}; shift || true
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" "$dir" "$@"
jobs=$(nproc 2>/dev/null || echo 2)
cd "$here/$dir"
ctest --output-on-failure -j "$jobs"
