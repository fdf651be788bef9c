// The stored format follows the name: each extension gives its format's bytes, which the
// readers take back; a name of any other extension and a picture the format cannot hold are
// refused before anything is written, so an earlier file stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/codecs/picture_files.h"
#include "platform/core/exception.h"
#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

namespace {

// Reads the whole file in binary mode into a string; a file that cannot be opened yields an empty
// string, because the stream iterator starts at its end.
std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// A smooth picture, so that JPEG's loss stays small.
Picture Gradient(std::size_t width, std::size_t height) {
  // Red follows x times 8, green y times 8, and blue is fixed at 0x80; for example, (3, 2) gives
  // 0x181080.
  Picture picture(width, height);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x)
      picture.At(x, y) = static_cast<std::uint32_t>((x * 8) << 16 | (y * 8) << 8 | 0x80);
  }
  return picture;
}

// One row of the table below: the name handed to StorePictureFile, the name expected on disk, the
// expected leading bytes, and the largest channel difference allowed after reading back.
struct NamedStore {
  const char* name;
  const char* stored_as;  // the name written
  std::string signature;
  int largest_channel_error;  // against the picture, read back with the project's reader
};

TEST(StorePictureFile, WritesTheFormatTheNameSaysAndReadsItBack) {
  // A name without an extension is stored with .bmp added, and the extension's case does not
  // matter; only the JPEG rows allow a difference, since that format is lossy, while the rest must
  // come back exact.
  const NamedStore stores[] = {
      {"out.bmp", "out.bmp", "BM", 0},
      {"out", "out.bmp", "BM", 0},
      {"out.PNG", "out.PNG", "\x89PNG\r\n\x1A\n", 0},
      {"out.jpg", "out.jpg", "\xFF\xD8\xFF", 8},
      {"out.jpeg", "out.jpeg", "\xFF\xD8\xFF", 8},
      {"out.Jpe", "out.Jpe", "\xFF\xD8\xFF", 8},
      {"out.webp", "out.webp", "RIFF", 0},
  };
  const Picture picture = Gradient(24, 16);
  const TBitmap bitmap = BitmapOf(picture);
  for (const NamedStore& store : stores) {
    // A fresh folder for each store, so that the count of one name shows nothing else was left
    // beside the stored file.
    ScratchFolder folder;
    StorePictureFile(bitmap, folder.File(store.name));
    // Reading by stored_as makes the "out" row fail unless the file really appeared as out.bmp.
    const std::string bytes = FileText(folder.File(store.stored_as));
    EXPECT_EQ(bytes.substr(0, store.signature.size()), store.signature) << store.name;
    EXPECT_EQ(folder.Names().size(), 1u) << store.name;
    TBitmap loaded;
    ASSERT_TRUE(LoadPictureFile(loaded, folder.File(store.stored_as))) << store.name;
    const Picture back = PictureOf(loaded);
    ASSERT_EQ(back.width, picture.width) << store.name;
    int largest = 0;
    // Takes the largest ChannelDistance over all pixels, which is then held to the row's bound.
    for (std::size_t i = 0; i < back.words.size(); ++i)
      largest = std::max(largest, ChannelDistance(back.words[i], picture.words[i]));
    EXPECT_LE(largest, store.largest_channel_error) << store.name;
  }
}

TEST(StorePictureFile, QualityMakesJpegSmallerAndWebPLossy) {
  ScratchFolder folder;
  // Random pixels make the file size depend on the quality, which a smooth picture would not.
  const TBitmap bitmap = BitmapOf(RandomPicture(64, 64, 3));
  // Stored with default options, as the reference for the quality-20 store's size.
  StorePictureFile(bitmap, folder.File("q90.jpg"));
  StorePictureFile(bitmap, folder.File("q20.jpg"), StoreOptions{20});
  EXPECT_LT(FileText(folder.File("q20.jpg")).size(), FileText(folder.File("q90.jpg")).size());
  StorePictureFile(bitmap, folder.File("lossless.webp"));
  StorePictureFile(bitmap, folder.File("lossy.webp"), StoreOptions{50});
  // In a WebP RIFF file, bytes 12 to 15 name the first chunk: "VP8L" for lossless and "VP8 " for
  // lossy. So WebP without options is lossless, and with a quality it is lossy.
  EXPECT_EQ(FileText(folder.File("lossless.webp")).substr(12, 4), "VP8L");
  EXPECT_EQ(FileText(folder.File("lossy.webp")).substr(12, 4), "VP8 ");
}

TEST(StorePictureFile, OtherExtensionsAreRefusedNamingTheFormatsAndWriteNothing) {
  ScratchFolder folder;
  const TBitmap bitmap = BitmapOf(Gradient(4, 4));
  // An unsupported extension, an extension that is not the last one, a bare trailing dot and a
  // name that starts with a dot: each must be refused.
  for (const char* name : {"out.gif", "photo.jpg.txt", "out.", ".profile"}) {
    try {
      StorePictureFile(bitmap, folder.File(name));
      ADD_FAILURE() << name << " was stored";
    } catch (const EFCreateError& error) {
      // The refusal message has to list every accepted extension.
      EXPECT_NE(std::string(error.what()).find(".bmp, .jpg, .jpeg, .jpe, .png or .webp"),
                std::string::npos)
          << error.what();
    }
  }
  // Nothing may be written for any refused name, temporaries included.
  EXPECT_TRUE(folder.Names().empty());
}

TEST(StorePictureFile, APictureTheFormatCannotHoldLeavesTheEarlierFile) {
  ScratchFolder folder;
  const std::string earlier = "earlier content";
  // A 32-bit bitmap with no size set, and one 16384 pixels wide, which is past the 16383 that WebP
  // allows on a side.
  TBitmap empty;
  empty.SetPixelFormat(pf32bit);
  TBitmap too_wide;
  too_wide.SetPixelFormat(pf32bit);
  too_wide.SetSize(16384, 1);
  const std::pair<const char*, const TBitmap*> cases[] = {
      {"empty.jpg", &empty},
      {"empty.webp", &empty},
      {"wide.webp", &too_wide},
  };
  for (const auto& [name, bitmap] : cases) {
    // Earlier content is put at the path first, so an unchanged file afterwards shows that the
    // store threw before replacing anything.
    const std::string path = folder.WriteText(name, earlier);
    EXPECT_THROW(StorePictureFile(*bitmap, path), EInvalidGraphicOperation) << name;
    EXPECT_EQ(FileText(path), earlier) << name;
  }
}

TEST(StorePictureFile, ABareNameThatIsADeviceIsWrittenAsItIs) {
  // "/dev/null" has no extension, yet as a device it is written under that very name and no
  // "/dev/null.bmp" is made.
  EXPECT_NO_THROW(StorePictureFile(BitmapOf(Gradient(2, 2)), "/dev/null"));
  EXPECT_FALSE(std::filesystem::exists("/dev/null.bmp"));
}

}  // namespace

// least_reports is the fewest progress calls the store must make for that name.
struct ProgressCase {
  const char* name;
  // PNG compresses on other threads: its start and end only; JPEG compresses batches of rows
  // on all cores, a small picture in one.
  std::size_t least_reports;
};

TEST(StorePictureFile, TellsItsProgressInOrderUpToTheEndAndWritesTheSameBytes) {
  const ProgressCase cases[] = {
      {"out.bmp", 3},
      {"out.jpg", 2},
      {"out.webp", 3},
      {"out.png", 2},
  };
  const TBitmap bitmap = BitmapOf(Gradient(400, 400));
  for (const ProgressCase& store : cases) {
    ScratchFolder folder;
    std::vector<double> reports;
    // The first store reports its progress fractions; the second runs without a callback, so the
    // two files can be compared byte for byte.
    StorePictureFile(bitmap, folder.File(store.name), {},
                     [&reports](double done) { reports.push_back(done); });
    StorePictureFile(bitmap, folder.File(std::string("quiet-") + store.name));
    ASSERT_GE(reports.size(), store.least_reports) << store.name;
    // Reports must never go down, must start at zero or above and must end at exactly 1.0.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end())) << store.name;
    EXPECT_GE(reports.front(), 0.0) << store.name;
    EXPECT_EQ(reports.back(), 1.0) << store.name;
    // Passing a progress callback must not change the bytes stored.
    EXPECT_EQ(FileText(folder.File(store.name)),
              FileText(folder.File(std::string("quiet-") + store.name)))
        << store.name;
  }
}
