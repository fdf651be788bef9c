/*
 * Runs the bitmap-expand program on files made in the fixture's scratch folder and checks its exit
 * status, standard output, standard error and the files it leaves behind. A successful enlargement
 * is compared byte for byte with the engine's reference pass written through StoreBmpFile.
 * Failures expect one message line, status 1, an untouched earlier output and no extra file in the
 * folder. Command-line mistakes expect the usage text with status 2. Tests that change the
 * environment or the file-size limit do so only around their own run and undo it right after.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/reference_passes.h"
#include "platform/bitmap/bitmap.h"
#include "platform/codecs/picture_files.h"
#include "program_files.h"
#include "run_program.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Handed to RunProgram and RunProgramWritingTo in every run below.
const std::string kProgram = BITMAP_EXPAND_PROGRAM;
// --help must start standard output with exactly this text, while a usage error only has to
// contain it somewhere in standard error.
const std::string kUsageFirstLine =
    "usage: bitmap-expand [--factor 2|3] [--repeat N] [--format F] [--quality N] INPUT "
    "OUTPUT\n";

// Reads a little-endian 32-bit field by starting at the highest byte and shifting each lower byte
// in after it; the bytes 36 00 00 00 give 0x36, that is 54.
std::uint32_t ReadLe32(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | static_cast<std::uint8_t>(bytes[offset + i]);
  return value;
}

// The time text and a line feed.
bool IsTimeTextLine(const std::string& text) {
  // Drops the final line feed before IsTimeText checks the rest, so "0.5\n" is checked as "0.5";
  // an empty text is refused before back() is called.
  return !text.empty() && text.back() == '\n' && IsTimeText(text.substr(0, text.size() - 1));
}

// A 24-bit BMP file of `picture`: rows bottom-up, blue, green, red per pixel.
std::string Bmp24Bytes(const TBitmap& picture) {
  // Rows are gathered from the last row to the first, so the bottom row becomes the first row in
  // the file.
  std::vector<std::vector<std::uint8_t>> rows;
  for (int row = picture.Height() - 1; row >= 0; --row) {
    std::vector<std::uint8_t>& line = rows.emplace_back();
    for (int column = 0; column < picture.Width(); ++column) {
      const std::uint32_t word = picture.Pixel(column, row);
      // Shifts of 0, 8 and 16 take the three low bytes of the word in that order, and the top byte
      // is dropped.
      for (int shift : {0, 8, 16})
        line.push_back(static_cast<std::uint8_t>(word >> shift));
    }
  }
  BmpBuilder builder;
  builder.width = picture.Width();
  builder.height = picture.Height();
  builder.pixels = PaddedRows(rows);
  const std::vector<std::uint8_t> bytes = builder.Bytes();
  return std::string(bytes.begin(), bytes.end());
}

// ---- Enlargements

enum class SourceFile { Bmp24UpperCaseName, Bmp32 };

// One enlargement run: the options placed before INPUT and OUTPUT, the factor they should give,
// and the source's size in pixels.
struct ExpandCase {
  const char* name;
  SourceFile source_file;
  std::vector<std::string> options;
  int factor;
  int width, height;
};

// googletest prints a parameter through this overload, so a failure names the case rather than
// dumping its raw bytes.
void PrintTo(const ExpandCase& c, std::ostream* out) {
  *out << c.name;
}

class Enlargement : public BitmapExpandProgram, public testing::WithParamInterface<ExpandCase> {};

TEST_P(Enlargement, WritesTheEngineResultAsStoreWritesItAndPrintsTheTime) {
  const ExpandCase& c = GetParam();
  // A 24-bit file gives words with a top byte of 0; a 32-bit one keeps its fourth bytes.
  const bool bmp24 = c.source_file == SourceFile::Bmp24UpperCaseName;
  // The pattern is masked to the colour bits for the 24-bit file because that file cannot carry a
  // fourth byte; a mask of all ones keeps it for the 32-bit one.
  const TBitmap source =
      PatternBitmap(c.width, c.height, TRowOrder::BottomUp, bmp24 ? kColourBits : 0xFFFFFFFFu);
  // The upper-case ".BMP" name checks that the extension is matched whatever the case of its
  // letters.
  const fs::path input = Path(bmp24 ? "source.BMP" : "source.bmp");
  if (bmp24)
    WriteFileText(input, Bmp24Bytes(source));
  else
    StoreBmpFile(source, input);
  const fs::path output = Path("result.bmp");

  // Options go first, then the input and the output, as in the usage line.
  std::vector<std::string> arguments = c.options;
  arguments.push_back(input);
  arguments.push_back(output);
  const ProgramRun run = RunProgram(kProgram, arguments);

  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(run.standard_error, "");
  EXPECT_TRUE(IsTimeTextLine(run.standard_output)) << run.standard_output;

  // The expected picture is a 32-bit bitmap of the enlarged size, filled by the engine's reference
  // pass for the case's factor.
  TBitmap expected;
  expected.SetPixelFormat(pf32bit);
  expected.SetSize(c.factor * c.width, c.factor * c.height);
  if (c.factor == 2)
    ReferenceExpand2x(expected, source);
  else
    ReferenceExpand3x(expected, source);
  // Storing it through the same StoreBmpFile gives the exact bytes the program's store should
  // produce, header included.
  StoreBmpFile(expected, Path("expected.bmp"));
  const std::string written = ReadFileText(output);
  // A 54-byte header plus 4 bytes per pixel with no row padding; for ThreeFold the 4 × 5 source
  // becomes 12 × 15, so 54 + 4 × 180 = 774 bytes.
  ASSERT_EQ(written.size(), 54u + 4u * c.factor * c.width * c.factor * c.height);
  EXPECT_EQ(ReadLe32(written, 2), written.size());                               // bfSize
  EXPECT_EQ(ReadLe32(written, 18), static_cast<unsigned>(c.factor * c.width));   // biWidth
  EXPECT_EQ(ReadLe32(written, 22), static_cast<unsigned>(c.factor * c.height));  // biHeight
  // Using == inside EXPECT_TRUE keeps a mismatch from printing both files' bytes.
  EXPECT_TRUE(written == ReadFileText(Path("expected.bmp"))) << "pixels differ from the engine's";
}

// The cases cover the default factor, an asked factor of 2, a factor of 3 and the "--factor=3"
// spelling, spread over both source kinds and several sizes.
INSTANTIATE_TEST_SUITE_P(
    Factors, Enlargement,
    testing::Values(
        ExpandCase{"TwoFoldByDefault", SourceFile::Bmp24UpperCaseName, {}, 2, 5, 4},
        ExpandCase{"TwoFoldAsked", SourceFile::Bmp32, {"--factor", "2"}, 2, 3, 3},
        ExpandCase{"ThreeFold", SourceFile::Bmp32, {"--factor", "3"}, 3, 4, 5},
        ExpandCase{
            "ThreeFoldWithEquals", SourceFile::Bmp24UpperCaseName, {"--factor=3"}, 3, 2, 2}));

// A 2 × 2 source at the default factor gives 4 × 4, so 54 + 64 bytes; two names in the folder
// means the input and the output, with no temporary file left.
TEST_F(BitmapExpandProgram, ReplacesAnEarlierOutputFile) {
  const fs::path input = Path("a.bmp"), output = Path("b.bmp");
  StoreBmpFile(PatternBitmap(2, 2, TRowOrder::BottomUp, kColourBits), input);
  WriteFileText(output, "earlier");
  const ProgramRun run = RunProgram(kProgram, {input, output});
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(ReadFileText(output).size(), 54u + 4u * 4 * 4);
  EXPECT_EQ(folder_.Names().size(), 2u);
}

// ---- Errors: one line on standard error, status 1, OUTPUT untouched

enum class InputFile { Missing, NotABitmap, NotAJpeg, Empty, OnePixel, OneRow, OneColumn, Valid };

// The start and the end of the message are checked separately, so any text in between, such as a
// reason given by the system, may vary.
struct ErrorCase {
  const char* name;
  InputFile input_file;
  const char* input_name;
  const char* output_name;
  std::string message_start;  // after "bitmap-expand: "; PATH stands for the input's path
  std::string message_end;
};

void PrintTo(const ErrorCase& c, std::ostream* out) {
  *out << c.name;
}

class ErrorReport : public BitmapExpandProgram, public testing::WithParamInterface<ErrorCase> {};

// Missing creates nothing; NotABitmap and NotAJpeg write the same text, and only the case's input
// name (.bmp or .jpg) tells them apart.
void MakeInput(InputFile kind, const fs::path& path) {
  switch (kind) {
    case InputFile::Missing:
      break;
    case InputFile::NotABitmap:
    case InputFile::NotAJpeg:
      WriteFileText(path, "this is plain text, not a picture");
      break;
    case InputFile::Empty:
      WriteFileText(path, "");
      break;
    case InputFile::OnePixel:
      StoreBmpFile(PatternBitmap(1, 1, TRowOrder::BottomUp, kColourBits), path);
      break;
    case InputFile::OneRow:
      StoreBmpFile(PatternBitmap(4, 1, TRowOrder::BottomUp, kColourBits), path);
      break;
    case InputFile::OneColumn:
      StoreBmpFile(PatternBitmap(1, 4, TRowOrder::BottomUp, kColourBits), path);
      break;
    case InputFile::Valid:
      StoreBmpFile(PatternBitmap(3, 3, TRowOrder::BottomUp, kColourBits), path);
      break;
  }
}

// Replaces only the first "PATH", which is enough for these messages; text without it is returned
// unchanged.
std::string WithPath(std::string text, const std::string& path) {
  const std::size_t at = text.find("PATH");
  if (at != std::string::npos)
    text.replace(at, 4, path);
  return text;
}

TEST_P(ErrorReport, ShowsTheWindowsMessageAndWritesNothing) {
  const ErrorCase& c = GetParam();
  const fs::path input = Path(c.input_name);
  MakeInput(c.input_file, input);
  const fs::path output = Path(c.output_name);
  // When the output's folder is missing there is nowhere to put an earlier file, so the check at
  // the end becomes that no output appears at all.
  const bool output_folder_exists = fs::exists(output.parent_path());
  if (output_folder_exists)
    WriteFileText(output, "earlier");

  const ProgramRun run = RunProgram(kProgram, {input, output});

  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.standard_output, "");
  const std::string start = "bitmap-expand: " + WithPath(c.message_start, input);
  const std::string end = WithPath(c.message_end, input) + "\n";
  const std::string& error = run.standard_error;
  EXPECT_EQ(error.substr(0, start.size()), start) << error;
  // Stops the test before substr is given a start past the end, which would throw.
  ASSERT_GE(error.size(), end.size()) << error;
  EXPECT_EQ(error.substr(error.size() - end.size()), end) << error;
  // The first line feed being the last character means the message is exactly one line.
  EXPECT_EQ(error.find('\n'), error.size() - 1) << "more than one line: " << error;
  if (output_folder_exists)
    EXPECT_EQ(ReadFileText(output), "earlier");
  else
    EXPECT_FALSE(fs::exists(output));
  // No temporary file left behind either.
  EXPECT_EQ(folder_.Names().size(),
            (c.input_file == InputFile::Missing ? 0u : 1u) + (output_folder_exists ? 1u : 0u));
}

// MissingFile and OutputFolderMissing check only the start and the closing "."; in the other cases
// the start and the end between them cover the whole message, and OneColumn expects a different
// engine text from OnePixel and OneRow.
INSTANTIATE_TEST_SUITE_P(
    Failures, ErrorReport,
    testing::Values(ErrorCase{"MissingFile", InputFile::Missing, "missing.bmp", "out.bmp",
                              "Cannot open file \"PATH\". ", "."},
                    // The designed text, then what the bytes are.
                    ErrorCase{"NotABitmap", InputFile::NotABitmap, "text.bmp", "out.bmp",
                              "Bitmap image is not valid (the file holds no BMP, JPEG, PNG or "
                              "WebP picture)",
                              "Bitmap image is not valid (the file holds no BMP, JPEG, PNG or "
                              "WebP picture)"},
                    ErrorCase{"NotAJpeg", InputFile::NotAJpeg, "text.jpg", "out.bmp",
                              "JPEG error #53 (the file holds no ", "WebP picture)"},
                    ErrorCase{"OtherExtension", InputFile::Valid, "picture.tif", "out.bmp",
                              "unsupported file type: PATH",
                              "unsupported file type: PATH (reads .bmp, .jpg, .jpeg, .jpe, .png "
                              "or .webp)"},
                    // The engine's rejections of a source too small to enlarge.
                    ErrorCase{"EmptyBitmapFile", InputFile::Empty, "empty.bmp", "out.bmp",
                              "Scan line index out of range.", "Scan line index out of range."},
                    ErrorCase{"OnePixel", InputFile::OnePixel, "dot.bmp", "out.bmp",
                              "Scan line index out of range.", "Scan line index out of range."},
                    ErrorCase{"OneRow", InputFile::OneRow, "row.bmp", "out.bmp",
                              "Scan line index out of range.", "Scan line index out of range."},
                    ErrorCase{"OneColumn", InputFile::OneColumn, "column.bmp", "out.bmp",
                              "Source bitmap is less than 2 pixels wide.",
                              "Source bitmap is less than 2 pixels wide."},
                    ErrorCase{"OutputFolderMissing", InputFile::Valid, "fine.bmp",
                              "no-such-folder/out.bmp", "Cannot create file \"", "."}));

// 10923 × 10923 pixels three-fold are 32769 × 32769, whose BMP file would pass the 4 GiB − 1
// that a BMP's size fields can say: for a BMP output refused before the enlargement, nothing
// written, in any case of the name's letters. (A PNG file holds it, made band by band.) The
// source is a 1-bit file of a few bytes that claims the size.
struct HugeResultCase {
  // The output's name, and the whole error text expected after "bitmap-expand: ".
  const char* output;
  const char* error;
};

class HugeResult : public BitmapExpandProgram,
                   public testing::WithParamInterface<HugeResultCase> {};

// 10923 × 3 = 32769, and 54 + 4 × 32769 × 32769 = 4295229498 bytes, above the 4294967295 the
// messages name as the limit.
TEST_P(HugeResult, IsRefusedByWhatTheOutputsFormHolds) {
  BmpBuilder builder;
  builder.width = 10923;
  builder.height = 10923;
  builder.bits_per_pixel = 1;
  builder.colors_used = 2;
  builder.palette = {0x000000, 0xFFFFFF};
  // Only four bytes of pixels follow a header that claims 10923 rows, so the run has to be refused
  // from the header alone.
  builder.pixels = {0, 0, 0, 0};
  const std::string input = folder_.Write("claim.bmp", builder.Bytes());
  const ProgramRun run = RunProgram(kProgram, {"--factor", "3", input, Path(GetParam().output)});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, std::string("bitmap-expand: ") + GetParam().error + "\n");
  // The refusal comes before anything is written, so no output file exists, whatever the case of
  // its extension.
  EXPECT_FALSE(fs::exists(Path(GetParam().output)));
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, HugeResult,
    testing::Values(HugeResultCase{"out.bmp",
                                   "A BMP file of 32769 x 32769 pixels would take 4295229498 "
                                   "bytes; the format holds at most 4294967295."},
                    HugeResultCase{"out.BMP",
                                   "A BMP file of 32769 x 32769 pixels would take 4295229498 "
                                   "bytes; the format holds at most 4294967295."}),
    [](const testing::TestParamInfo<HugeResultCase>& info) {
      // Test names may only hold letters and digits, so each case is named by whether the fifth
      // character of its output name is a lower- or upper-case b.
      return std::string(info.param.output[4] == 'b' ? "LowerCase" : "UpperCase");
    });

// The result is held a band at a time, so the pixel budget limits the source and the bands,
// not the result: an enlargement many times the budget is made, while a source past it is
// refused from its header, before anything is loaded or written.
TEST_F(BitmapExpandProgram, PixelBudgetLimitsTheSourceAndTheBandsNotTheResult) {
  const fs::path small = Path("small.bmp"), large = Path("large.bmp");
  StoreBmpFile(PatternBitmap(200, 200, TRowOrder::BottomUp, kColourBits),
               small);  // 160,000 bytes of pixels
  StoreBmpFile(PatternBitmap(700, 400, TRowOrder::BottomUp, kColourBits),
               large);  // 1,120,000 bytes of pixels
  ::setenv("BITMAP_EXPANSION_PIXEL_BUDGET", "1M", 1);
  // Both the BMP store and the PNG store must manage a three-fold result of 600 × 600 pixels.
  for (const char* name : {"out.bmp", "out.png"}) {
    const ProgramRun three_fold = RunProgram(kProgram, {"--factor", "3", small, Path(name)});
    EXPECT_EQ(three_fold.exit_status, 0) << three_fold.standard_error;  // 1.4 MB of result
  }
  // Removing the BMP made above makes the later check of non-existence about the refused run
  // alone.
  fs::remove(Path("out.bmp"));
  // The budget is removed right after this run and before any check, so the tests that follow run
  // without it.
  const ProgramRun too_large = RunProgram(kProgram, {"--factor", "2", large, Path("out.bmp")});
  ::unsetenv("BITMAP_EXPANSION_PIXEL_BUDGET");
  EXPECT_EQ(too_large.exit_status, 1);
  EXPECT_EQ(too_large.standard_error, "bitmap-expand: Out of memory.\n");
  EXPECT_FALSE(fs::exists(Path("out.bmp")));
}

// Under a file-size limit (ulimit -f) the store fails as a full disk does, instead of the
// process being killed by SIGXFSZ, and leaves the earlier file and no temporary.
TEST_F(BitmapExpandProgram, FileSizeLimitIsAStreamWriteError) {
  // At the default factor the 100 × 100 source becomes 200 × 200, 160,054 bytes, far over the 16
  // KiB limit set below.
  const fs::path input = Path("a.bmp"), output = Path("b.bmp");
  // 40 KB in, 160 KB out
  StoreBmpFile(PatternBitmap(100, 100, TRowOrder::BottomUp, kColourBits), input);
  WriteFileText(output, "earlier");
  // The test's own limits are saved so they can be restored right after the run, before any check.
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limit = saved;
  // Only the soft limit is lowered; the hard limit stays, so raising it back later succeeds.
  limit.rlim_cur = 16 * 1024;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const ProgramRun run = RunProgram(kProgram, {input, output});
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.standard_error, "bitmap-expand: Stream write error.\n");
  EXPECT_EQ(ReadFileText(output), "earlier");
  // Two names, the input and the earlier output, show that no temporary file is left.
  EXPECT_EQ(folder_.Names().size(), 2u);
}

// With --repeat the time line holds the best time, a space and the median, and the stored file
// must equal a single run's.
TEST_F(BitmapExpandProgram, RepeatPrintsTheBestTimeAndTheMedianAndStoresTheSameFile) {
  const fs::path input = Path("a.bmp");
  StoreBmpFile(PatternBitmap(5, 4, TRowOrder::BottomUp, kColourBits), input);
  const ProgramRun once = RunProgram(kProgram, {input, Path("once.bmp")});
  const ProgramRun repeated = RunProgram(kProgram, {"--repeat", "4", input, Path("four.bmp")});
  ASSERT_EQ(repeated.exit_status, 0) << repeated.standard_error;
  const std::string& times = repeated.standard_output;
  const std::size_t space = times.find(' ');
  ASSERT_NE(space, std::string::npos) << times;
  // The first field is the best time and the second, ending in the line feed, the median; the best
  // can be no larger than the median.
  EXPECT_TRUE(IsTimeText(times.substr(0, space))) << times;
  EXPECT_TRUE(IsTimeTextLine(times.substr(space + 1))) << times;
  EXPECT_LE(std::stod(times.substr(0, space)), std::stod(times.substr(space + 1)));
  EXPECT_TRUE(ReadFileText(Path("once.bmp")) == ReadFileText(Path("four.bmp")));
  EXPECT_TRUE(IsTimeTextLine(once.standard_output)) << once.standard_output;
}

// A standard output that cannot take the text (a full disk) is a failure with one line.
class FullStandardOutput : public BitmapExpandProgram, public testing::WithParamInterface<bool> {};

TEST_P(FullStandardOutput, IsOneErrorLineAndStatusOne) {
  // True runs --help, so the usage text is what fails to go out; false runs an enlargement, so its
  // time text is what fails.
  const bool help = GetParam();
  StoreBmpFile(PatternBitmap(2, 2, TRowOrder::BottomUp, kColourBits), Path("a.bmp"));
  const std::vector<std::string> arguments =
      help ? std::vector<std::string>{"--help"}
           : std::vector<std::string>{Path("a.bmp"), Path("b.bmp")};
  // Every write to /dev/full fails with ENOSPC, whose system text is "No space left on device".
  const ProgramRun run = RunProgramWritingTo("/dev/full", kProgram, arguments);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.standard_error,
            "bitmap-expand: cannot write standard output: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(Outputs, FullStandardOutput, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           // Names the two cases after what would have been written to standard
                           // output.
                           return info.param ? "Help" : "TimeText";
                         });

// The other extension is refused before anything is read: even a missing file says so.
TEST_F(BitmapExpandProgram, RefusesAnotherExtensionWithoutReading) {
  const ProgramRun run = RunProgram(kProgram, {Path("nowhere.gif"), Path("out.bmp")});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.standard_error,
            "bitmap-expand: unsupported file type: " + Path("nowhere.gif").string() +
                " (reads .bmp, .jpg, .jpeg, .jpe, .png or .webp)\n");
}

// ---- Command line

class UsageError : public testing::TestWithParam<std::vector<std::string>> {};

// The usage text may be surrounded by other text in standard error, so it is looked for anywhere
// in it.
TEST_P(UsageError, ShowsTheUsageOnStandardErrorWithStatusTwo) {
  const ProgramRun run = RunProgram(kProgram, GetParam());
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_NE(run.standard_error.find(kUsageFirstLine), std::string::npos) << run.standard_error;
}

// Covers wrong argument counts, factors other than 2 or 3, a non-number, a dangling --factor, an
// unknown option, a repeat of 0 or with trailing text or empty, and --output-dir with no inputs,
// an empty folder or no value.
INSTANTIATE_TEST_SUITE_P(
    BadCommandLines, UsageError,
    testing::Values(std::vector<std::string>{}, std::vector<std::string>{"in.bmp"},
                    std::vector<std::string>{"in.bmp", "out.bmp", "more.bmp"},
                    std::vector<std::string>{"--factor", "4", "in.bmp", "out.bmp"},
                    std::vector<std::string>{"--factor=1", "in.bmp", "out.bmp"},
                    std::vector<std::string>{"--factor", "x2", "in.bmp", "out.bmp"},
                    std::vector<std::string>{"in.bmp", "out.bmp", "--factor"},
                    std::vector<std::string>{"--fast", "in.bmp", "out.bmp"},
                    std::vector<std::string>{"--repeat", "0", "in.bmp", "out.bmp"},
                    std::vector<std::string>{"--repeat", "2x", "in.bmp", "out.bmp"},
                    std::vector<std::string>{"--repeat=", "in.bmp", "out.bmp"},
                    std::vector<std::string>{"--output-dir", "out"},
                    std::vector<std::string>{"--output-dir="},
                    std::vector<std::string>{"in.bmp", "--output-dir"}));

// Help is no error: status 0, the usage text at the start of standard output and nothing on
// standard error.
TEST(Help, ShowsTheUsageOnStandardOutput) {
  const ProgramRun run = RunProgram(kProgram, {"--help"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.standard_output.substr(0, kUsageFirstLine.size()), kUsageFirstLine);
  EXPECT_EQ(run.standard_error, "");
}

}  // namespace
