#!/usr/bin/env bash
# Checks the Debian packages as a fresh machine would take them: builds the tree for /usr
# without a run path (as a distribution does), makes the packages with CPack, unpacks them
# into a scratch root with dpkg, builds the example hosts against the unpacked package, runs
# them and the unpacked kovcapture and kovdialog, and reads the unpacked manual pages.
#   check-debs.sh [BUILD_DIR]     (default: build-deb; configured and built here)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-deb}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kovvistiling-debs.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root

echo "== build for /usr and make the packages" >&2
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_INSTALL_RPATH= -DKOV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
mapfile -t debs < <(ls "$build"/*.deb)
for deb in "${debs[@]}"; do
    echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Depends)" >&2
    dpkg -x "$deb" "$root"
done
for package in libkovvistiling1 libkovvistiling-dev kovvistiling-tools; do
    ls "$build/${package}_"*.deb >/dev/null || { echo "FAIL: no $package package" >&2; exit 1; }
done
if command -v lintian >/dev/null; then # scripts/install-deps.sh --debs installs it
    # Reported, not enforced: a package without a maintainer has warnings a maintainer clears.
    lintian "${debs[@]}" >&2 || true
fi

libdir=$(dirname "$(find "$root/usr/lib" -name 'libKOVVisTiling.so.1' | head -n 1)")
export LD_LIBRARY_PATH=$libdir
echo "== the example hosts against the unpacked package" >&2
for host in capture_host poster_host; do
    cmake -S "$here/examples/$host" -B "$scratch/$host" -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null
    cmake --build "$scratch/$host" >/dev/null
done
"$scratch/capture_host/capture_host" "$scratch/host.bmp"
"$scratch/poster_host/poster_host"

echo "== the unpacked tools" >&2
"$root/usr/bin/kovcapture" --version
"$root/usr/bin/kovcapture" --size 400x320 --json -o "$scratch/demo.png"
test -s "$scratch/demo.png"
"$root/usr/bin/kovdialog" size --args '{"iXPixel":400,"iYPixel":300,"iDpi":96,"iMaxPixel":30000}' >/dev/null
for tool in kovcapture kovdialog kovviewer; do
    zcat "$root/usr/share/man/man1/$tool.1.gz" | grep -q '^\.SH ENVIRONMENT' ||
        { echo "FAIL: the manual page of $tool has no ENVIRONMENT section" >&2; exit 1; }
done
for tool in kovcapture kovdialog kovviewer; do
    test -s "$root/usr/share/bash-completion/completions/$tool"
    test -s "$root/usr/share/zsh/vendor-completions/_$tool"
done

if ls "$build"/python3-kovvistiling_*.deb >/dev/null 2>&1; then
    echo "== the unpacked Python module" >&2
    PYTHONPATH=$(dirname "$(find "$root/usr/lib" -path '*kovvistiling*' -name '__init__.py' -o \
        -path '*-packages/kovvistiling*.so' | head -n 1)") python3 -c "import kovvistiling"
fi
echo "debian packages: ok" >&2
