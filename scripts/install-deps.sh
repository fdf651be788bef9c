#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing.
# Usage: scripts/install-deps.sh [test] [dev]
#   (none)  building and running: the compiler, CMake, Qt, libjpeg, libpng, ISA-L and zlib
#           (PNG read and written), the window's fonts, pybind11, NumPy and Python's headers
#           for the Python module
#   test    also what ./test needs: GoogleTest, SIMDe (the AVX-512 kernels' tests on
#           processors without AVX-512), the install test's desktop file check,
#           GNU parallel for the README's batch forms (with OpenSSH's server and client and
#           rsync for its runs over ssh), util-linux's unshare and mount for
#           the stores without /proc, ImageMagick, djpeg and dwebp to decode stored files,
#           strace for the single-start test, dpkg-dev for the package's dependencies,
#           GNU time for the peak memory of crafted files,
#           clang and its OpenMP runtime for the fuzzers, the locale the number formatting
#           tests read, and a virtual X screen (Xvfb) with Openbox and xdotool for the
#           window's journey test, and xclip to own the clipboard in the paste test
#   dev     also the benchmarks' library, the peers bench/peers.sh times (libvips, ImageMagick,
#           OpenCV, djpeg) with GNU time, OpenCV's Python module for
#           bench/python_module_bench.py, cwebp for the WebP figures, and what
#           scripts/screenshot.sh runs
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libjpeg62-turbo-dev libpng-dev libwebp-dev libisal-dev zlib1g-dev
  fonts-liberation2
  python3-dev python3-pybind11 pybind11-dev python3-numpy
)
test_packages=(
  libgtest-dev libgmock-dev libsimde-dev
  desktop-file-utils parallel openssh-server openssh-client rsync util-linux mount imagemagick strace
  webp libjpeg-turbo-progs dpkg-dev time
  clang libclang-rt-14-dev libomp-dev
  locales
  xvfb xauth xdotool openbox xclip
)
dev_packages=(
  libbenchmark-dev libvips-tools time python3-opencv libjpeg-turbo-progs webp
  xvfb xauth imagemagick xdotool openbox
)
with_tests=false
for group in "$@"; do
  case $group in
    test) packages+=("${test_packages[@]}") with_tests=true ;;
    dev) packages+=("${dev_packages[@]}") ;;
    *) echo "usage: $0 [test] [dev]" >&2 && exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The number formatting tests read a comma as decimal separator from this locale.
if $with_tests && ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the locale de_DE.UTF-8"
  "${sudo_cmd[@]}" localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi
