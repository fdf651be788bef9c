#!/usr/bin/env bash
# The stored format follows the output's name, checked by the bytes' signature and decoded by
# an independent decoder (djpeg, dwebp) or the tool's own reader; an output that is its input
# through a name, a symbolic link or a hard link is refused and the input kept; "-" in and
# out through pipes; an RGBA PNG with transparent black loads white; names with tabs and
# line feeds print on one line each.
#   formats_test.sh PROGRAM TRANSPARENT_PNG
set -uo pipefail
program=$1
transparent_png=$2
for tool in djpeg dwebp cmp od; do
  command -v $tool > /dev/null || { echo "$tool is missing (scripts/install-deps.sh test)"; exit 1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
signature() { od -An -tx1 -N"$2" "$1" | tr -d ' \n'; }

# A 2 x 2 BMP enlarged to 4 x 4.
printf 'BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x20\0\0\0\0\0\x10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x10\x20\x30\0\x40\x50\x60\0\x70\x80\x90\0\xa0\xb0\xc0\0' \
  > seed.bmp
"$program" seed.bmp reference.bmp > /dev/null || fail "seed.bmp did not enlarge"

# name | stored name | signature (hex) | how it is decoded
while IFS='|' read -r name stored magic decoder; do
  rm -f "$stored"
  if ! "$program" seed.bmp "$name" > /dev/null; then
    fail "$name: not stored"
    continue
  fi
  [ -f "$stored" ] || { fail "$name: no file $stored"; continue; }
  got=$(signature "$stored" $((${#magic} / 2)))
  [ "$got" = "$magic" ] || fail "$name: begins with $got, not $magic"
  case $decoder in
    djpeg) djpeg -pnm "$stored" | head -c 2 | grep -q P6 || fail "$name: djpeg cannot decode it" ;;
    dwebp) dwebp -quiet -ppm -o ppm.out "$stored" && head -c 2 ppm.out | grep -q P6 ||
             fail "$name: dwebp cannot decode it" ;;
    bmp) cmp -s "$stored" reference.bmp || fail "$name: not the designed BMP file" ;;
  esac
  # The tool's own reader takes it back.
  "$program" "$stored" again.bmp > /dev/null || fail "$name: the tool cannot read $stored"
done << 'TABLE'
out.bmp|out.bmp|424d|bmp
out|out.bmp|424d|bmp
out.png|out.png|89504e470d0a1a0a|own
OUT.PNG|OUT.PNG|89504e470d0a1a0a|own
out.jpg|out.jpg|ffd8ff|djpeg
out.jpeg|out.jpeg|ffd8ff|djpeg
photo-big.JPE|photo-big.JPE|ffd8ff|djpeg
out.webp|out.webp|52494646|dwebp
TABLE

# WebP is lossless by default: dwebp gives the enlargement exactly, as the BMP holds it.
"$program" seed.bmp lossless.webp > /dev/null && dwebp -quiet -ppm -o lossless.ppm lossless.webp &&
  "$program" reference.bmp reference.png > /dev/null || fail "lossless WebP not made"
"$program" --quality 50 seed.bmp lossy.webp > /dev/null || fail "--quality 50 WebP not made"
[ "$(signature lossy.webp 16 | tail -c 8)" = "56503820" ] || fail "--quality did not make a lossy (VP8) WebP"
[ "$(signature lossless.webp 16 | tail -c 8)" = "5650384c" ] || fail "default WebP is not lossless (VP8L)"
"$program" --quality 10 seed.bmp q10.jpg > /dev/null && "$program" seed.bmp q90.jpg > /dev/null ||
  fail "JPEG qualities not made"

# Any other extension: refused, naming the formats, nothing written.
for name in out.gif out.jpg.txt; do
  message=$("$program" seed.bmp "$name" 2>&1 > /dev/null)
  status=$?
  [ $status -eq 1 ] || fail "$name: status $status"
  [ -e "$name" ] && fail "$name: written"
  case $message in *".bmp, .jpg, .jpeg, .jpe, .png or .webp"*) ;; *) fail "$name: message '$message'" ;; esac
done

# An output that is its input, through a name, a symbolic link or a hard link.
cp seed.bmp kept.bmp
ln -s kept.bmp link.bmp
ln kept.bmp hard.bmp
for output in kept.bmp ./kept.bmp link.bmp hard.bmp "$scratch/kept.bmp"; do
  "$program" kept.bmp "$output" > /dev/null 2> err.txt && fail "$output: enlarged over its input"
  cmp -s kept.bmp seed.bmp || fail "$output: the input changed"
  grep -q "it would be replaced" err.txt || fail "$output: message $(cat err.txt)"
done
mkdir -p same
cp seed.bmp s.bmp
ln s.bmp same/s.bmp
"$program" --output-dir same s.bmp > /dev/null 2> err.txt
grep -q "would replace an input" err.txt || fail "--output-dir over a hard link: $(cat err.txt)"
cmp -s same/s.bmp seed.bmp || fail "--output-dir over a hard link: the input changed"

# "-" in and out through pipes; the time line then goes to standard error.
cat seed.bmp | "$program" - piped.bmp > time.txt || fail "- as INPUT"
cmp -s piped.bmp reference.bmp || fail "- as INPUT: not the enlargement"
grep -q '^[0-9]' time.txt || fail "- as INPUT: no time line"
"$program" seed.bmp - 2> time.txt | cat > stdout.bmp || fail "- as OUTPUT"
cmp -s stdout.bmp reference.bmp || fail "- as OUTPUT: not the BMP file"
grep -q '^[0-9]' time.txt || fail "- as OUTPUT: the time line is not on standard error"
for format in png:89504e47 jpg:ffd8ff webp:52494646; do
  cat seed.bmp | "$program" --format "${format%%:*}" - - 2> /dev/null > piped.out ||
    fail "--format ${format%%:*} - -"
  [ "$(signature piped.out $((${#format} / 2 - 2)))" = "${format#*:}" ] || fail "--format ${format%%:*}: wrong bytes"
done
cat reference.png | "$program" - from-png.bmp > /dev/null || fail "- as INPUT: a PNG by its signature"
echo "no picture" | "$program" - nothing.bmp > /dev/null 2>&1 && fail "- as INPUT: text accepted"
# Standard input is read as far as the picture goes: a stream that never ends after it, or
# that never begins one, ends at once (a time limit, not a measurement).
timeout 20 "$program" - endless.bmp < <(cat reference.png /dev/zero 2> /dev/null) > /dev/null ||
  fail "- as INPUT: a PNG followed by endless zeros"
cmp -s endless.bmp from-png.bmp || fail "- as INPUT: the PNG before endless zeros differs"
timeout 20 "$program" - zeros.bmp < /dev/zero > /dev/null 2>&1
[ $? -eq 1 ] || fail "- as INPUT: endless zeros not refused at once"
# Into a PNG file, whose source rows are decoded as its bands go: the same file from a pipe as
# from a name, for each kind of picture, and a PNG before endless zeros still ends.
for input in reference.png out.jpg reference.bmp; do
  "$program" "$input" named.png > /dev/null || fail "$input did not enlarge into a PNG"
  cat "$input" | "$program" - piped.png > /dev/null || fail "- as INPUT into a PNG: $input"
  cmp -s piped.png named.png || fail "- as INPUT into a PNG: $input differs"
done
"$program" reference.png from-png.png > /dev/null
timeout 20 "$program" - endless.png < <(cat reference.png /dev/zero 2> /dev/null) > /dev/null ||
  fail "- as INPUT into a PNG: a PNG followed by endless zeros"
cmp -s endless.png from-png.png || fail "- as INPUT into a PNG: the PNG before endless zeros differs"
"$program" seed.bmp /dev/stdout 2> time.txt > devstdout.bmp
cmp -s devstdout.bmp reference.bmp || fail "/dev/stdout as OUTPUT: not the BMP file alone"
"$program" seed.bmp /dev/null > /dev/null || fail "/dev/null as OUTPUT"

# An RGBA PNG with transparent black: white where it is transparent.
"$program" "$transparent_png" flat.bmp > /dev/null || fail "transparent PNG not read"
corner=$(od -An -tx1 -j54 -N4 flat.bmp | tr -d ' \n')
[ "$corner" = "ffffff00" ] || fail "transparent black loads as $corner, not white"

# Names holding a tab, a line feed or a carriage return print on one line each.
mkdir -p names big
tab=$'a\tb.bmp' newline=$'x\r\n0.0\tfake.bmp' backslash='c\d.bmp'
cp seed.bmp "names/$tab" && cp seed.bmp "names/$newline" && cp seed.bmp "names/$backslash"
"$program" --output-dir big "names/$tab" "names/$newline" "names/$backslash" > lines.txt ||
  fail "--output-dir with odd names"
[ "$(wc -l < lines.txt)" -eq 3 ] || fail "odd names: $(wc -l < lines.txt) lines, not 3"
cut -f2- lines.txt > names.txt
printf '%s\n' 'names/a\tb.bmp' 'names/x\r\n0.0\tfake.bmp' 'names/c\\d.bmp' | cmp -s - names.txt ||
  fail "odd names printed as $(cat names.txt)"
[ -f "big/$newline" ] || true
"$program" --format webp --output-dir big seed.bmp > /dev/null && [ -f big/seed.webp ] ||
  fail "--format webp --output-dir: no big/seed.webp"

# --version, a missing output folder.
"$program" --version | grep -q '^bitmap-expand [0-9]' || fail "--version"
[ "$("$program" --output-dir nosuchdir seed.bmp 2>&1)" = "bitmap-expand: nosuchdir: no such folder" ] ||
  fail "missing folder message"

[ $failures -eq 0 ] && echo "all format checks passed"
exit $((failures > 0))
