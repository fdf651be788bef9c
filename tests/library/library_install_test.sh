#!/usr/bin/env bash
# Installs the build into a temporary prefix, builds an outside program against the installed
# library once through its CMake package and once through pkg-config, and holds both programs'
# output to the installed batch tool's files and to the expected lines, byte for byte.
#   library_install_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build_dir=$1
source_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build_dir" --prefix "$prefix" > /dev/null || exit 1

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

libdir=$(dirname "$(find "$prefix" -name 'libbitmap-expansion.so' | head -1)")
soname=$(objdump -p "$libdir/libbitmap-expansion.so" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = libbitmap-expansion.so.1 ] || fail "soname is '$soname'"
[ -L "$libdir/libbitmap-expansion.so" ] && [ -L "$libdir/libbitmap-expansion.so.1" ] ||
  fail "the library's version links are missing"
# Only the API is exported.
if nm -D --defined-only "$libdir/libbitmap-expansion.so" | c++filt | grep -v ' bitmap_expansion::' |
  grep -E ' [TDBRVW] ' | grep -vE 'for bitmap_expansion::Error|_init|_fini' > "$scratch/extra"; then
  fail "symbols exported beside the API: $(head -5 "$scratch/extra")"
fi

cmake -S "$source_dir/consumer" -B "$scratch/with-cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" > "$scratch/cmake.log" 2>&1 &&
  cmake --build "$scratch/with-cmake" > "$scratch/cmake.log" 2>&1 ||
  fail "the CMake package does not build the program: $(tail -20 "$scratch/cmake.log")"
mkdir -p "$scratch/with-pkg-config"
PKG_CONFIG_PATH=$libdir/pkgconfig
export PKG_CONFIG_PATH
g++ -std=c++20 -o "$scratch/with-pkg-config/consumer" "$source_dir/consumer/consumer.cpp" \
  $(pkg-config --cflags --libs bitmap-expansion) -Wl,-rpath,"$libdir" 2> "$scratch/pc.log" ||
  fail "pkg-config does not build the program: $(cat "$scratch/pc.log")"

version=$(sed -n 's/^project(bitmap_expansion VERSION \([0-9.]*\).*/\1/p' "$source_dir/../../CMakeLists.txt")
for way in with-cmake with-pkg-config; do
  out=$scratch/$way/out
  mkdir -p "$out"
  "$scratch/$way/consumer" "$out" > "$out/lines.txt" 2>&1 || fail "$way: the program failed"
  printf '%s\n' "version $version" "bands as whole: yes" "loaded as stored: yes" "channels as words: yes" \
    "Scan line index out of range." "the factor must be 2 or 3" \
    "Destination bitmap is not 2 times the width and height of the source." \
    "unsupported file type: $out/picture.gif (reads .bmp, .jpg, .jpeg, .jpe, .png or .webp)" \
    > "$scratch/expected.txt"
  cmp -s "$out/lines.txt" "$scratch/expected.txt" ||
    fail "$way: output differs: $(diff "$scratch/expected.txt" "$out/lines.txt")"
  for factor in 2 3; do
    "$prefix/bin/bitmap-expand" --factor $factor "$out/source.bmp" "$out/tool-x$factor.bmp" \
      > /dev/null || fail "$way: the batch tool failed"
    cmp -s "$out/x$factor.bmp" "$out/tool-x$factor.bmp" ||
      fail "$way: x$factor.bmp differs from the batch tool's"
  done
done

[ "$failures" -eq 0 ] && echo "library: installed, built both ways, output as the batch tool's"
exit $((failures > 0))
