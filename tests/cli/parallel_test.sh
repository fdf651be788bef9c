#!/usr/bin/env bash
# The README's GNU parallel forms: a folder spread over the cores with -X and --output-dir,
# and over hosts with -S (here the local host ":", reached without ssh). Every file gets its
# output and one line, byte for byte as the two-argument form writes it; a file that fails
# among them makes parallel's status non-zero.
#   parallel_test.sh PROGRAM
set -uo pipefail
program=$1
command -v parallel > /dev/null || { echo "GNU parallel is missing (scripts/install-deps.sh)"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/photos" "$scratch/big" "$scratch/hosts" "$scratch/single"
# Small pictures, each of its own size, made by the tool itself from one 2 x 2 BMP.
printf 'BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x20\0\0\0\0\0\x10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x10\x20\x30\0\x40\x50\x60\0\x70\x80\x90\0\xa0\xb0\xc0\0' \
  > "$scratch/seed.bmp"
"$program" "$scratch/seed.bmp" "$scratch/photos/p0.bmp" > /dev/null || exit 1
for i in 1 2 3; do
  "$program" --factor 3 "$scratch/photos/p$((i - 1)).bmp" "$scratch/photos/p$i.bmp" > /dev/null ||
    exit 1
done
for i in 0 1 2; do
  "$program" "$scratch/photos/p$i.bmp" "$scratch/single/p$i.bmp" > /dev/null || exit 1
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Over the cores.
parallel --will-cite -X "$program" --output-dir "$scratch/big" ::: "$scratch"/photos/p[0-2].bmp \
  > "$scratch/times.tsv" 2> "$scratch/errors.txt"
status=$?
[ "$status" -eq 0 ] || fail "parallel -X exit status $status: $(cat "$scratch/errors.txt")"
[ "$(wc -l < "$scratch/times.tsv")" -eq 3 ] || fail "not one line per file: $(cat "$scratch/times.tsv")"
for i in 0 1 2; do
  grep -q -P "^-?[0-9]+[.,][0-9]{1,4}\t$scratch/photos/p$i.bmp\$" "$scratch/times.tsv" ||
    fail "no time line for p$i.bmp"
  cmp -s "$scratch/big/p$i.bmp" "$scratch/single/p$i.bmp" ||
    fail "big/p$i.bmp differs from the two-argument form's"
done

# Over hosts, with one file that fails among them.
printf 'not a picture' > "$scratch/photos/broken.bmp"
parallel --will-cite -S 2/: -X "$program" --output-dir "$scratch/hosts" ::: \
  "$scratch"/photos/p[0-2].bmp "$scratch/photos/broken.bmp" \
  > "$scratch/times.tsv" 2> "$scratch/errors.txt"
status=$?
[ "$status" -ne 0 ] || fail "parallel -S reported success with a broken file"
[ "$(wc -l < "$scratch/times.tsv")" -eq 3 ] || fail "-S: not one line per good file"
grep -q "^bitmap-expand: $scratch/photos/broken.bmp: " "$scratch/errors.txt" ||
  fail "-S: no error line for the broken file: $(cat "$scratch/errors.txt")"
for i in 0 1 2; do
  cmp -s "$scratch/hosts/p$i.bmp" "$scratch/single/p$i.bmp" || fail "-S: hosts/p$i.bmp differs"
done

[ "$failures" -eq 0 ] && echo "parallel forms: all as documented"
exit $((failures > 0))
