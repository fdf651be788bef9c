# Sourced by the benchmark scripts: make_bmp WIDTH HEIGHT FILE writes a 32-bit BMP of random
# pixels, the input every speed figure here is taken on.

le32() {  # four little-endian bytes of $1, as printf escapes
  printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) \
    $(($1 >> 24 & 255))
}

make_bmp() {
  local width=$1 height=$2 file=$3
  local pixels=$((width * height * 4))
  {
    printf "BM$(le32 $((54 + pixels)))\\0\\0\\0\\0$(le32 54)"
    printf "$(le32 40)$(le32 "$width")$(le32 "$height")\\x01\\0\\x20\\0$(le32 0)$(le32 "$pixels")"
    printf "$(le32 2835)$(le32 2835)$(le32 0)$(le32 0)"
    head -c "$pixels" /dev/urandom
  } > "$file"
}
