#!/usr/bin/env bash
# Tiny files whose headers claim huge pictures, in every format the tool reads, by name and
# on standard input, and names linked to /dev/zero: each fails with one error line (never a
# signal), writes nothing, and costs at most 64 MiB at its peak (as GNU time measures the
# resident set) under a 10 s guard, whatever it claims.
#   claims_test.sh PROGRAM HOSTILE_FOLDER
set -uo pipefail
program=$1
hostile=$2
most_kib=$((64 * 1024))
time=/usr/bin/time
[ -x $time ] || { echo "GNU time is missing (scripts/install-deps.sh test)"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
le32() {
  printf "\\\\x%02x\\\\x%02x\\\\x%02x\\\\x%02x" $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) \
    $(($1 >> 24 & 255))
}
# A 54-byte BMP header of width x height, 24 bits, no pixels.
bmp_claim() {
  printf "BM$(le32 54)\\0\\0\\0\\0$(le32 54)$(le32 40)$(le32 $1)$(le32 $2)\\x01\\0\\x18\\0$(le32 0)"
  printf "$(le32 0)$(le32 0)$(le32 0)$(le32 0)$(le32 0)"
}
# A lossless WebP header of width x height whose RIFF size claims 3 GiB, then 6 KB of bytes.
webp_claim() {
  local bits=$(($1 - 1 | ($2 - 1) << 14))
  printf "RIFF$(le32 $((3 << 30)))WEBPVP8L$(le32 6005)\\x2f$(le32 $bits)"
  head -c 6000 /dev/urandom
}
bmp_claim 10000 10000 > bmp-10000.bmp
bmp_claim 30000 30000 > bmp-30000.bmp
webp_claim 16383 16383 > webp-16383.webp
webp_claim 4000 3000 > webp-4000.webp
cp "$hostile"/png-claim-10300.png "$hostile"/png-huge-claim.png "$hostile"/jpeg-huge-claim.jpg .
for kind in bmp jpg png webp; do
  ln -s /dev/zero zero.$kind
done

for file in bmp-10000.bmp bmp-30000.bmp webp-16383.webp webp-4000.webp png-claim-10300.png \
  png-huge-claim.png jpeg-huge-claim.jpg zero.bmp zero.jpg zero.png zero.webp; do
  for form in name "standard input"; do
    for output in out.png out.bmp; do
      what="$file by $form into $output"
      if [ "$form" = name ]; then
        $time -f %M -o peak.txt timeout -k 2 10 "$program" "$file" $output > /dev/null 2> error.txt
      else
        $time -f %M -o peak.txt timeout -k 2 10 "$program" - $output < "$file" > /dev/null 2> error.txt
      fi
      status=$(sed -n 's/^Command exited with non-zero status //p' peak.txt)
      peak=$(tail -n 1 peak.txt)
      [ "$status" = 1 ] || fail "$what: exit status ${status:-0}, expected 1 ($(head -n 1 error.txt))"
      [ "$(wc -l < error.txt)" -eq 1 ] && grep -q '^bitmap-expand: ' error.txt ||
        fail "$what: not one error line: $(head -c 300 error.txt)"
      [ "$peak" -le $most_kib ] || fail "$what: $((peak / 1024)) MiB at its peak"
      [ -e $output ] && fail "$what: $output written"
      rm -f $output
    done
  done
done
echo "claims: $failures failures"
[ $failures -eq 0 ]
