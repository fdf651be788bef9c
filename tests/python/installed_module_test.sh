#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the module's tests there with the
# system's python3, finding the module as an installed one is found (no LD_LIBRARY_PATH).
#   installed_module_test.sh BUILD_DIR PYTHON_DIR
set -uo pipefail
build_dir=$1
python_dir=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" > /dev/null || exit 1
module=$(ls "$prefix/$python_dir"/bitmap_expansion*.so 2> /dev/null)
[ -n "$module" ] || { echo "FAIL: no module in $prefix/$python_dir"; exit 1; }
# The folder under the default prefix is one the system's python3 searches by itself.
/usr/bin/python3 -c 'import sys; sys.exit("/usr/local/" + sys.argv[1] not in sys.path)' \
  "$python_dir" || { echo "FAIL: /usr/local/$python_dir is not on python3's path"; exit 1; }
cd "$(dirname "$0")"
# On one thread the larger arrays are enlarged in several bands; the package's test runs them
# on all.
env -u LD_LIBRARY_PATH OMP_NUM_THREADS=1 PYTHONPATH="$prefix/$python_dir" BITMAP_EXPAND="$prefix/bin/bitmap-expand" \
  /usr/bin/python3 -m unittest -v module_test 2>&1
