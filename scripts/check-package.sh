#!/usr/bin/env bash
# Checks the library as a host sees it: installs a built tree into a scratch prefix, builds the
# example hosts against it through find_package (the capture one through pkg-config too), runs
# them, and checks that the GL-free layers (the settings store, the dialog toolkit, kovdialog) load no GL library.
#   check-package.sh [BUILD_DIR]      (default: build; it must be built already)
# KOV_HOST_CXXFLAGS: compiler flags for the example hosts, e.g. the sanitizers of a sanitizer build.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kovvistiling-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

echo "== find_package(KOVVisTiling) from an outside project" >&2
host_flags=${KOV_HOST_CXXFLAGS:-}
cmake -S "$here/examples/capture_host" -B "$scratch/host" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="$host_flags" >/dev/null
cmake --build "$scratch/host" >/dev/null
"$scratch/host/capture_host" "$scratch/host.bmp"

echo "== find_package(KOVVisTiling): a host streaming posters through KOVVisTiling::Poster" >&2
cmake -S "$here/examples/poster_host" -B "$scratch/poster" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="$host_flags" >/dev/null
cmake --build "$scratch/poster" >/dev/null
"$scratch/poster/poster_host"

echo "== pkg-config KOVVisTiling" >&2
flags=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs KOVVisTiling)
echo "pkg-config --cflags --libs: $flags" >&2
# shellcheck disable=SC2086 # the flags are words
c++ -std=c++17 $host_flags "$here/examples/capture_host/capture_host.cpp" $flags -o "$scratch/pc_host"
LD_LIBRARY_PATH=$prefix/lib "$scratch/pc_host"

echo "== no GL below the visualization layer" >&2
status=0
for binary in "$prefix/lib/libKOVCorePlatform.so" "$prefix/lib/libKOVSettingsPlatform.so" \
    "$prefix/lib/libKOVDlgPlatform.so" "$prefix/bin/kovdialog"; do
    if ldd "$binary" | grep -Ei 'lib(E?GL|OpenGL|GLX|GLdispatch|gbm|freetype)' >&2; then
        echo "FAIL: $binary loads a GL library" >&2
        status=1
    else
        echo "ok: $(basename "$binary") loads no GL library" >&2
    fi
done
exit $status
