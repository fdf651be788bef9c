#!/usr/bin/env bash
# Names holding every class of byte a terminal acts on, in every message of both forms of
# the command: each message is one line, holds no control byte, no C1 control and no byte
# of broken UTF-8, and shows the name as ls -b does.
#   names_test.sh PROGRAM
set -uo pipefail
program=$1
command -v iconv > /dev/null || { echo "iconv is missing (scripts/install-deps.sh test)"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# C0 (SOH, tab, line feed, carriage return, escape), DEL, a backslash, C1 as UTF-8 (CSI,
# U+009B), a lone C1 byte and a byte of no UTF-8; then how ls -b prints it.
odd=$'a\001\t\n\r\e[2J\177\\\xc2\x9b\x9b\xff'
printed='a\001\t\n\r\033[2J\177\\\302\233\233\377'

printf 'BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x20\0\0\0\0\0\x10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x10\x20\x30\0\x40\x50\x60\0\x70\x80\x90\0\xa0\xb0\xc0\0' \
  > seed.bmp
cp seed.bmp "$odd.bmp"
printf 'plain text' > "$odd.jpg"
mkdir out

# what | the arguments, ODD standing for the name
check() {
  local what=$1
  shift
  local arguments=()
  for argument in "$@"; do
    arguments+=("${argument//ODD/$odd}")
  done
  "$program" "${arguments[@]}" > stdout.txt 2> stderr.txt
  for stream in stdout.txt stderr.txt; do
    # Usage errors add the usage lines; every other message is one line.
    if [ "$what" != "unknown option" ] && [ "$(wc -l < $stream)" -gt 1 ]; then
      fail "$what: $stream has $(wc -l < $stream) lines"
    fi
    LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' $stream && fail "$what: a control byte in $stream"
    LC_ALL=C grep -q $'\t' $stream && [ $stream = stderr.txt ] && fail "$what: a tab in $stream"
    iconv -f UTF-8 -t UTF-8 $stream > /dev/null 2>&1 || fail "$what: broken UTF-8 in $stream"
    LC_ALL=C grep -q $'\xc2[\x80-\x9f]' $stream && fail "$what: a C1 control in $stream"
  done
  # The reader's own error names no file.
  [ "$what" = "a reader's error" ] || grep -qF -- "$printed" stderr.txt stdout.txt || fail "$what: the name not printed as ls -b does: $(cat stderr.txt)"
}
check "Cannot open file" ODD.png out.bmp
check "Cannot create file" seed.bmp "ODD/out.bmp"
check "no such folder" --output-dir ODD seed.bmp
check "unsupported file type" ODD.tif out.bmp
check "a reader's error" ODD.jpg out.bmp
check "the input as output" ODD.bmp ODD.bmp
check "a name no store takes" seed.bmp ODD.tif
check "--output-dir result line" --output-dir out ODD.bmp
check "--output-dir error line" --output-dir out ODD.jpg
check "unknown option" --ODD
echo "names in messages: $failures failures"
[ $failures -eq 0 ]
