#!/usr/bin/env bash
# Configures and builds one tree. build.sh DIR [cmake options...]
set -euo pipefail
dir=${1:-build}; shift || true
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$here" -B "$here/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$here/$dir" -j "$jobs"
