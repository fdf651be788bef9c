#!/usr/bin/env bash
# "-" as OUTPUT beside cat in the shell's forms: each form is run once with the tool writing
# standard output and once with cat writing the same bytes, and the file it leaves must be
# the same, with /dev/stdout still the system's link. Then what cat cannot show: a terminal,
# standard input or output that is the other end, a full device, a closed descriptor, and
# the format that the name of standard output's file says.
#   standard_streams_test.sh PROGRAM
set -uo pipefail
program=$1
for tool in cmp od script; do
  command -v $tool > /dev/null || { echo "$tool is missing (scripts/install-deps.sh test)"; exit 1; }
done

scratch=$(mktemp -d)
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
signature() { od -An -tx1 -N"$2" "$1" | tr -d ' \n'; }
dev_stdout_is_link() { [ -L /dev/stdout ] || fail "$1: /dev/stdout is no longer a link"; }

# A 2 x 2 BMP enlarged to 4 x 4; reference.bmp holds the bytes "-" must write.
printf 'BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x20\0\0\0\0\0\x10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x10\x20\x30\0\x40\x50\x60\0\x70\x80\x90\0\xa0\xb0\xc0\0' \
  > seed.bmp
"$program" seed.bmp reference.bmp > /dev/null || { echo "seed.bmp did not enlarge"; exit 1; }
mkdir read-only
: > read-only/out.bmp
chmod a-w read-only

tool() { "$program" seed.bmp - 2> /dev/null; }
copy() { cat reference.bmp; }

# form | the shell's words, with WRITE for the writer, into the file "$1"
while IFS='|' read -r form words; do
  for writer in tool copy; do
    rm -f target
    printf 'earlier\n' > target
    # shellcheck disable=SC2086
    eval "${words//WRITE/$writer}" || fail "$form: $writer failed"
    mv -f target "$writer.out" 2> /dev/null || : > "$writer.out"
  done
  cmp -s tool.out copy.out || fail "$form: the file is not what cat leaves"
  dev_stdout_is_link "$form"
done << 'TABLE'
>|WRITE > target
>>|WRITE >> target
group|{ echo header; WRITE; echo trailer; } > target
group appended|{ echo header; WRITE; echo trailer; } >> target
pipe|WRITE | cat > target
read-write|WRITE 1<> target
file in a read-only folder|WRITE > read-only/out.bmp && cat read-only/out.bmp > target
TABLE

# A deleted file as standard output: written through the descriptor, the link untouched.
exec 3<> deleted.bmp
rm deleted.bmp
"$program" seed.bmp - >&3 2> /dev/null || fail "deleted file: exit status $?"
cmp -s /dev/fd/3 reference.bmp || fail "deleted file: not the picture"
exec 3>&-
dev_stdout_is_link "deleted file"

# /dev/stdout and /dev/fd/1 named as OUTPUT write the descriptor too.
printf 'earlier\n' > named.out
"$program" seed.bmp /dev/stdout >> named.out 2> /dev/null || fail "/dev/stdout: exit status $?"
{ printf 'earlier\n'; cat reference.bmp; } | cmp -s - named.out || fail "/dev/stdout >>: not appended"
dev_stdout_is_link "/dev/stdout named"

# A terminal is refused; cat would fill it with bytes.
script -qec "\"$program\" seed.bmp -" /dev/null > terminal.out 2>&1 < /dev/null
status=$?
[ $status -eq 1 ] || fail "terminal: exit status $status, expected 1"
grep -q "standard output is a terminal" terminal.out || fail "terminal: no clear message"
grep -q "BM" terminal.out && fail "terminal: picture bytes reached it"

# The other end is the same file: refused before any work, the file as it was.
cp seed.bmp in.bmp
check_kept() {
  local form=$1 status=$2
  [ "$status" -eq 1 ] || fail "$form: exit status $status, expected 1"
  cmp -s in.bmp seed.bmp || fail "$form: the input was changed"
  grep -q "it would be" error.txt || fail "$form: $(cat error.txt)"
}
"$program" - in.bmp < in.bmp > /dev/null 2> error.txt
check_kept "- in.bmp < in.bmp" $?
"$program" in.bmp - >> in.bmp 2> error.txt
check_kept "in.bmp - >> in.bmp" $?
"$program" - - < in.bmp 1<> in.bmp 2> error.txt
check_kept "- - < in.bmp 1<> in.bmp" $?
ln -s in.bmp link.bmp
"$program" link.bmp - >> in.bmp 2> error.txt
check_kept "link.bmp - >> in.bmp" $?
# Two ends on one device are no file to keep.
"$program" seed.bmp - < /dev/null > /dev/null 2>&1 || fail "/dev/null on both ends: refused"

# Standard output that cannot take the picture.
if [ -w /dev/full ]; then
  "$program" seed.bmp - > /dev/full 2> error.txt
  status=$?
  [ $status -eq 1 ] || fail "/dev/full: exit status $status, expected 1"
  grep -qx "bitmap-expand: Stream write error." error.txt || fail "/dev/full: $(cat error.txt)"
fi
"$program" seed.bmp - >&- 2> error.txt
status=$?
[ $status -eq 1 ] || fail "closed standard output: exit status $status, expected 1"
grep -qx "bitmap-expand: Stream write error." error.txt || fail "closed standard output: $(cat error.txt)"

# The format follows the name of standard output's file; --format wins; BMP otherwise.
# redirection | --format | signature
while IFS='|' read -r file format magic; do
  rm -f "$file"
  "$program" ${format:+--format "$format"} seed.bmp - > "$file" 2> /dev/null ||
    fail "> $file ${format:+--format $format}: exit status $?"
  [ "$(signature "$file" $((${#magic} / 2)))" = "$magic" ] ||
    fail "> $file ${format:+--format $format}: begins with $(signature "$file" 8)"
done << 'TABLE'
big.png||89504e470d0a1a0a
BIG.JPG||ffd8ff
big.webp||52494646
big.bmp||424d
big||424d
big.txt||424d
big.png|bmp|424d
big.bmp|png|89504e470d0a1a0a
TABLE
"$program" seed.bmp - 2> /dev/null | head -c 2 | grep -q BM || fail "a pipe: not BMP"
exec 3> gone.png
rm gone.png
"$program" seed.bmp - >&3 2> /dev/null || fail "deleted .png: exit status $?"
[ "$(signature /dev/fd/3 8)" = 89504e470d0a1a0a ] || fail "deleted .png: not a PNG"
exec 3>&-

echo "standard streams: $failures failures"
[ $failures -eq 0 ]
