// The reader is chosen by the name's extension alone; the shared load step ends in 32 bits.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "jpeg_fixtures.h"
#include "platform/codecs/picture_files.h"
#include "platform/codecs/picture_kinds.h"
#include "platform/core/exception.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/jpeg_maker.h"
#include "tests/support/scratch_folder.h"

namespace {

// The extension is the text after the last dot of the name's last path component, matched in any
// case: "archive.bmp.jpg" is a JPEG, while "folder.bmp/picture" and a bare "bmp" have none.
TEST(PictureFileKind, FollowsTheExtensionInAnyCase) {
  const std::pair<const char*, PictureFileKind> names[] = {
      {"photo.jpg", PictureFileKind::Jpeg},
      {"/a/photo.JPG", PictureFileKind::Jpeg},
      {"archive.bmp.jpg", PictureFileKind::Jpeg},
      {"photo.jpeg", PictureFileKind::Jpeg},
      {"photo.JPE", PictureFileKind::Jpeg},
      {"picture.Bmp", PictureFileKind::Bmp},
      {"screen.png", PictureFileKind::Png},
      {"screen.PnG", PictureFileKind::Png},
      {"shot.webp", PictureFileKind::WebP},
      {"shot.WebP", PictureFileKind::WebP},
      {"photo.jfif", PictureFileKind::Unsupported},
      {"picture.png.gif", PictureFileKind::Unsupported},
      {"folder.bmp/picture", PictureFileKind::Unsupported},
      {"bmp", PictureFileKind::Unsupported},
      {"", PictureFileKind::Unsupported},
  };
  // Each failed check names its entry, so one run reports every wrong row.
  for (const auto& [name, kind] : names)
    EXPECT_EQ(PictureFileKindOf(name), kind) << name;
}

// Storing differs from reading in one case: a name with no extension, even one whose only dot is
// in a folder, is stored as BMP, while an empty extension ("result.") or a name that is only a dot
// and a word (".hidden") is unsupported.
TEST(PictureFileKind, StoresTheFormTheNameSaysAndBmpForABareName) {
  const std::pair<const char*, PictureFileKind> names[] = {
      {"result.png", PictureFileKind::Png},
      {"/a/result.PNG", PictureFileKind::Png},
      {"result.bmp", PictureFileKind::Bmp},
      {"result.png.bmp", PictureFileKind::Bmp},
      {"result", PictureFileKind::Bmp},
      {"dir.png/result", PictureFileKind::Bmp},
      {"result.jpg", PictureFileKind::Jpeg},
      {"result.JPEG", PictureFileKind::Jpeg},
      {"result.jpe", PictureFileKind::Jpeg},
      {"result.webp", PictureFileKind::WebP},
      {"result.gif", PictureFileKind::Unsupported},
      {"result.", PictureFileKind::Unsupported},
      {".hidden", PictureFileKind::Unsupported},
  };
  for (const auto& [name, kind] : names)
    EXPECT_EQ(StoredPictureFileKindOf(name), kind) << name;
}

TEST(PictureFileKind, BytesAreKnownByTheirSignature) {
  // Entries with zero bytes inside are built with an explicit length, since a plain literal would
  // end at the first zero; a RIFF container counts only with "WEBP" after its size word, and a
  // signature cut short is not recognised.
  const std::pair<std::string, PictureFileKind> starts[] = {
      {"BM", PictureFileKind::Bmp},
      {"\xFF\xD8\xFF\xE0", PictureFileKind::Jpeg},
      {"\x89PNG\r\n\x1A\n", PictureFileKind::Png},
      {std::string("RIFF\x10\0\0\0WEBPVP8L", 16), PictureFileKind::WebP},
      {std::string("RIFF\x10\0\0\0WAVE", 12), PictureFileKind::Unsupported},
      {"\x89PNG", PictureFileKind::Unsupported},
      {"B", PictureFileKind::Unsupported},
      {"", PictureFileKind::Unsupported},
  };
  for (const auto& [bytes, kind] : starts) {
    EXPECT_EQ(
        PictureFileKindOfBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        kind)
        << bytes;
  }
}

// Every name in the table leads back to its row; the lists made from it read as the messages
// and the batch tool's options say them.
TEST(PictureKinds, EveryNameLeadsToItsKindAndTheListsFollowTheTable) {
  // Each row must come back to itself three ways: by any extension after one character, by each
  // format name, and by its kind value, compared by address so that a copy would fail.
  for (const PictureKind& kind : PictureKinds()) {
    for (const std::string& extension : kind.extensions)
      EXPECT_EQ(PictureFileKindOf("a" + extension), kind.kind) << extension;
    for (const std::string& name : kind.format_names)
      EXPECT_EQ(PictureKindNamed(name), &kind) << name;
    EXPECT_EQ(&PictureKindOf(kind.kind), &kind);
  }
  // Format names match exactly and with case: "jpe" is only an extension, and "BMP" is not "bmp".
  EXPECT_EQ(PictureKindNamed("jpe"), nullptr);
  EXPECT_EQ(PictureKindNamed("BMP"), nullptr);
  // The lists keep the table's order, bmp first; extensions are joined by ", " with a final " or
  // ", patterns by ";", and FormatNames takes its two separators from the caller.
  EXPECT_EQ(PictureFileNames(), ".bmp, .jpg, .jpeg, .jpe, .png or .webp");
  EXPECT_EQ(PictureFilePatterns(), "*.bmp;*.jpg;*.jpeg;*.jpe;*.png;*.webp");
  EXPECT_EQ(FormatNames(", ", " or "), "bmp, jpg, png or webp");
}

// The desktop entry is written by hand, so it is held to the table here: its MIME types are
// the table's, and its comment and keywords name every kind.
TEST(PictureKinds, TheDesktopEntryOffersEveryKind) {
  // DESKTOP_ENTRY is a path given by the build; each line is split at its first '=', so a value
  // may hold more, and a repeated key keeps its last value.
  std::ifstream entry(DESKTOP_ENTRY);
  ASSERT_TRUE(entry) << DESKTOP_ENTRY;
  std::map<std::string, std::string> keys;
  for (std::string line; std::getline(entry, line);) {
    if (const std::size_t equals = line.find('='); equals != std::string::npos)
      keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  // MimeType must be exactly each kind's type followed by ';', in table order, while Keywords only
  // needs each name followed by ';' somewhere in it.
  std::string mime_types;
  for (const PictureKind& kind : PictureKinds()) {
    mime_types += kind.mime_type + std::string(";");
    EXPECT_NE(keys["Keywords"].find(kind.name + std::string(";")), std::string::npos) << kind.name;
  }
  EXPECT_EQ(keys["MimeType"], mime_types);
  EXPECT_EQ(keys["Comment"], "Enlarge " + PictureKindNames() +
                                 " pictures two-fold or three-fold and time the enlargement");
}

// A ".bmp" is added only to a name without an extension; /dev/null and /dev/stdout keep their
// names, so output can go to them.
TEST(StoredFileName, AddsBmpToABareNameButNotToADevice) {
  EXPECT_EQ(StoredFileName("out"), "out.bmp");
  EXPECT_EQ(StoredFileName("/a/out.png"), "/a/out.png");
  EXPECT_EQ(StoredFileName("/dev/null"), "/dev/null");
  EXPECT_EQ(StoredFileName("/dev/stdout"), "/dev/stdout");
}

// Two 32-bit pixels whose fourth bytes, 0x7F and 0x80, are not zero, to show the loader keeps
// them.
std::vector<std::uint8_t> Bmp32WithTopBytes() {
  BmpBuilder file;
  file.bits_per_pixel = 32;
  file.width = 2;
  file.pixels = {1, 2, 3, 0x7F, 4, 5, 6, 0x80};
  return file.Bytes();
}

// BMP stores blue, green, red, then the top byte, so bytes 1, 2, 3, 0x7F read back as the word
// 0x7F030201.
TEST(LoadPictureFile, EndsInThirtyTwoBitsKeepingTopBytesOnlyOf32BitBmps) {
  ScratchFolder folder;
  TBitmap bitmap;
  ASSERT_TRUE(LoadPictureFile(bitmap, folder.Write("a.BMP", Bmp32WithTopBytes())));
  EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
  EXPECT_EQ(bitmap.Pixel(0, 0), 0x7F030201u);
  EXPECT_EQ(bitmap.Pixel(1, 0), 0x80060504u);

  // The fourth byte is not part of the 24-bit pixel, so the loaded word has a zero top byte.
  BmpBuilder file;  // 24 bits
  file.pixels = {1, 2, 3, 0};
  ASSERT_TRUE(LoadPictureFile(bitmap, folder.Write("b.bmp", file.Bytes())));
  EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
  EXPECT_EQ(bitmap.Pixel(0, 0), 0x030201u);

  // Case does not matter when loading either; 37 is the width MakeJpeg's default picture has.
  ASSERT_TRUE(LoadPictureFile(bitmap, folder.Write("c.Jpg", MakeJpeg({}))));
  EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
  EXPECT_EQ(bitmap.Width(), 37);
}

// A name no reader takes gives false whether or not the file exists, and the bitmap keeps its 2 by
// 3 size.
TEST(LoadPictureFile, OtherExtensionsReadNothing) {
  ScratchFolder folder;
  TBitmap bitmap;
  bitmap.SetSize(2, 3);
  EXPECT_FALSE(LoadPictureFile(bitmap, folder.Write("photo.gif", MakeJpeg({}))));
  EXPECT_FALSE(LoadPictureFile(bitmap, folder.File("missing.gif")));
  EXPECT_EQ(bitmap.Width(), 2);
  EXPECT_EQ(bitmap.Height(), 3);
}

// The name picks the reader even when the bytes are of the other kind, so the error is that
// reader's: a BMP called .jpg throws EJPEG, a JPEG called .bmp throws EInvalidGraphic.
TEST(LoadPictureFile, ContentOfTheOtherKindFailsWithTheNamedReadersError) {
  ScratchFolder folder;
  TBitmap bitmap;
  EXPECT_THROW(LoadPictureFile(bitmap, folder.Write("bmp.jpg", Bmp32WithTopBytes())), EJPEG);
  EXPECT_THROW(LoadPictureFile(bitmap, folder.Write("jpeg.bmp", MakeJpeg({}))), EInvalidGraphic);
}

}  // namespace
