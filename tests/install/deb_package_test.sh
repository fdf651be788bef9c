#!/usr/bin/env bash
# Makes the Debian package from the build, checks what it holds and the run-time dependencies
# it declares, extracts it into a throwaway root and runs both programs and the Python module
# from there.
#   deb_package_test.sh BUILD_DIR PYTHON_TESTS_DIR
set -uo pipefail
build_dir=$(realpath "$1")
python_tests=$(realpath "$2")
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" > /dev/null || { echo "$tool is missing (scripts/install-deps.sh)"; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$build_dir" && cpack -G DEB -B "$scratch/out") > "$scratch/cpack.log" 2>&1 ||
  { echo "FAIL: cpack: $(tail -20 "$scratch/cpack.log")"; exit 1; }
package=$(ls "$scratch"/out/bitmap-expansion_*_amd64.deb 2> /dev/null)
[ -n "$package" ] || { echo "FAIL: no package: $(ls "$scratch/out")"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

dpkg-deb -c "$package" | awk '{ print $6 }' > "$scratch/contents"
for file in ./usr/bin/bitmap-expand ./usr/bin/bitmap-expansion \
  ./usr/lib/libbitmap-expansion.so.1 ./usr/include/bitmap_expansion/bitmap_expansion.h \
  ./usr/lib/cmake/BitmapExpansion/BitmapExpansionConfig.cmake \
  ./usr/lib/pkgconfig/bitmap-expansion.pc ./usr/share/applications/bitmap-expansion.desktop \
  ./usr/share/icons/hicolor/scalable/apps/bitmap-expansion.svg; do
  grep -qxF "$file" "$scratch/contents" || fail "the package lacks $file"
done
grep -qE '^\./usr/lib/python3\.[0-9]+/dist-packages/bitmap_expansion\..*\.so$' "$scratch/contents" ||
  fail "the package lacks the Python module"

# What the binaries link, each library by its package, and what the module imports.
depends=$(dpkg-deb -f "$package" Depends)
for needed in libjpeg62-turbo libpng16-16 libwebp libisal libqt6widgets6 'libstdc++6' \
  libc6 python3 python3-numpy; do
  tr ',' '\n' <<< "$depends" | awk '{ print $1 }' | grep -q "^$needed" ||
    fail "no dependency on $needed: $depends"
done
[ "$(dpkg-deb -f "$package" Package)" = bitmap-expansion ] || fail "the package's name"

root=$scratch/root
dpkg-deb -x "$package" "$root" || exit 1
export LD_LIBRARY_PATH=  # nothing of the build: the root's files alone
printf 'BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x20\0\0\0\0\0\x10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x10\x20\x30\0\x40\x50\x60\0\x70\x80\x90\0\xa0\xb0\xc0\0' \
  > "$scratch/seed.bmp"
"$root/usr/bin/bitmap-expand" --factor 3 "$scratch/seed.bmp" "$scratch/packaged.bmp" > /dev/null ||
  fail "the packaged batch tool does not run"
"$build_dir/bitmap-expand" --factor 3 "$scratch/seed.bmp" "$scratch/built.bmp" > /dev/null
cmp -s "$scratch/packaged.bmp" "$scratch/built.bmp" || fail "the packaged batch tool's result differs"
# The window: started on a file, it is still running after a second (no missing library).
QT_QPA_PLATFORM=offscreen timeout 1 "$root/usr/bin/bitmap-expansion" "$scratch/seed.bmp" \
  2> "$scratch/window.err"
[ $? -eq 124 ] || fail "the packaged window did not start: $(cat "$scratch/window.err")"
module_dir=$(dirname "$(ls "$root"/usr/lib/python3.*/dist-packages/bitmap_expansion.*.so)")
PYTHONPATH=$module_dir /usr/bin/python3 -c 'import bitmap_expansion; print(bitmap_expansion.__file__)' |
  grep -q "^$root/" || fail "the module is not imported from the root"
(cd "$python_tests" &&
  PYTHONPATH=$module_dir BITMAP_EXPAND=$root/usr/bin/bitmap-expand /usr/bin/python3 -m unittest \
    module_test > "$scratch/module.log" 2>&1) ||
  fail "the packaged module: $(tail -20 "$scratch/module.log")"

[ "$failures" -eq 0 ] && echo "package: contents, dependencies and programs from its root as built"
exit $((failures > 0))
