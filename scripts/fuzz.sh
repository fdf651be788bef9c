#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time, seeded with the
# corpus beside the targets (fuzz/corpus/) and the public BMP suite, and prints how many
# inputs a second each ran. Any crash fails the run; the input that caused it is left in
# build-fuzz/artifacts/ (or FUZZ_BUILD's) to join the hostile-file tests with its fix.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not found: fuzzing skipped"
  exit 0
fi
seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD:-build-fuzz}

# The BMP suite's folder comes from the build's cache, as it does for the tests; the
# environment's BITMAP_EXPANSION_BMPSUITE_DIR sets it.
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBITMAP_EXPANSION_FUZZ=ON -DBITMAP_EXPANSION_WITH_UI=OFF \
  -DBITMAP_EXPANSION_BENCH=OFF -DBUILD_TESTING=OFF \
  ${BITMAP_EXPANSION_BMPSUITE_DIR:+"-DBITMAP_EXPANSION_BMPSUITE_DIR=$BITMAP_EXPANSION_BMPSUITE_DIR"} \
  >/dev/null
cmake --build "$build" --target bmp_reader_fuzzer jpeg_loader_fuzzer png_decoder_fuzzer webp_decoder_fuzzer

suite=$(sed -n 's/^BITMAP_EXPANSION_BMPSUITE_DIR:PATH=//p' "$build/CMakeCache.txt")
[ -d "$suite" ] || echo "BMP suite not found at $suite: the fuzzers start without its files"
run_fuzzer() {
  local name=$1
  shift
  local corpus="$build/corpus-$name"
  mkdir -p "$corpus" "$build/artifacts"
  local seeds=()
  for folder in "$@"; do
    [ -d "$folder" ] && seeds+=("$folder")
  done
  echo "== $name for ${seconds}s"
  # Inputs of at most 4 KiB: enough for every header and table and some rows of data, while
  # the larger seeds (the suite's pictures) are cut to that instead of slowing every run.
  "$build/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=3072 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
    "$corpus" "${seeds[@]}" 2>"$build/$name.log" || {
    tail -n 60 "$build/$name.log"
    echo "$name found a failure; its input is in $build/artifacts/" >&2
    return 1
  }
  local runs rate
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$name.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$build/$name.log")
  echo "$name: ${runs:-?} inputs, ${rate:-?} inputs/s"
}

run_fuzzer bmp_reader_fuzzer fuzz/corpus/bmp "$suite/g" "$suite/q" "$suite/b" "$suite/x"
run_fuzzer jpeg_loader_fuzzer fuzz/corpus/jpeg
run_fuzzer png_decoder_fuzzer fuzz/corpus/png
run_fuzzer webp_decoder_fuzzer fuzz/corpus/webp
