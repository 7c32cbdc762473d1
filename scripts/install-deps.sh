#!/usr/bin/env bash
# Installs the Debian packages the build, the tools and the tests need. Idempotent, and fast
# when everything is already there: apt is only called for what is missing.
#   scripts/install-deps.sh           build + tests
#   scripts/install-deps.sh --bench   also what the benchmarks compare against
#   scripts/install-deps.sh --fuzz    also clang and libFuzzer's runtime for fuzz/
#   scripts/install-deps.sh --lint    also clang-format and clang-tidy for scripts/lint.sh
#   scripts/install-deps.sh --debs    also lintian for scripts/check-debs.sh (flags combine)
set -euo pipefail

packages=(
  cmake g++ make ccache pkg-config git
  libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libpng-dev libassimp-dev nlohmann-json3-dev libtiff-dev libzstd-dev zlib1g-dev libturbojpeg0-dev libwebp-dev libdeflate-dev
  googletest libgtest-dev libgmock-dev
  python3 python3-pil pngcheck libtiff-tools
  dpkg-dev doxygen
  # the Python module and its tests
  pybind11-dev python3-dev python3-numpy python3-pytest
  qt6-base-dev qt6-image-formats-plugins xvfb xauth x11-utils
  # STEP and IGES; Debian's CMake package of OCCT names libtbb.so, which only libtbb-dev has
  libocct-data-exchange-dev libocct-ocaf-dev libocct-modeling-algorithms-dev libocct-foundation-dev libtbb-dev
)
for flag in "$@"; do
  case "$flag" in
    --bench) packages+=(libbenchmark-dev imagemagick python3-vtk9 hyperfine libtiff-tools occt-draw libocct-draw-dev openbox xdotool strace) ;;
    --fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    --lint) packages+=(clang-format clang-tidy) ;;
    --debs) packages+=(lintian) ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "installing: ${missing[*]}" >&2
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
