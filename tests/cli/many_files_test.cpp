// bitmap-expand --output-dir DIR INPUT...: naming, one line per file, failures among
// successes, clashes, and the same bytes as the two-argument form.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/expand_many_files.h"
#include "platform/codecs/picture_files.h"
#include "program_files.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// Handed to RunProgram and RunProgramWritingTo in every run below.
const std::string kProgram = BITMAP_EXPAND_PROGRAM;

// Splits at line feeds; a final line feed adds no empty line, so "a\nb\n" gives {"a", "b"} and an
// empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// "TIME\tPATH" with the stopwatch's time text (or, with a repeat, two of them).
bool IsFileLine(const std::string& line, const std::string& path, bool repeated) {
  // Everything after the first tab must equal the input's path exactly; a missing tab fails the
  // line.
  const std::size_t tab = line.find('\t');
  if (tab == std::string::npos || line.substr(tab + 1) != path)
    return false;
  const std::string time = line.substr(0, tab);
  if (!repeated)
    return IsTimeText(time);
  // A repeated run's time part holds two time texts split by the first space, and both must pass
  // IsTimeText.
  const std::size_t space = time.find(' ');
  return space != std::string::npos && IsTimeText(time.substr(0, space)) &&
         IsTimeText(time.substr(space + 1));
}

// An input path and the output path expected for it in the folder "out".
struct NamingCase {
  const char* input;
  const char* output;
};

void PrintTo(const NamingCase& c, std::ostream* out) {
  *out << c.input;
}

class OutputNaming : public testing::TestWithParam<NamingCase> {};

// The cases show the folders and the last extension dropped whatever its case, ".bmp" added, "x.y"
// kept whole, a name without an extension given one, and a leading dot kept.
TEST_P(OutputNaming, IsTheInputsNameWithoutItsExtensionInTheFolder) {
  EXPECT_EQ(OutputPathFor("out", GetParam().input), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(Names, OutputNaming,
                         testing::Values(NamingCase{"photo.jpg", "out/photo.bmp"},
                                         NamingCase{"a/b/photo.JPG", "out/photo.bmp"},
                                         NamingCase{"scan.BMP", "out/scan.bmp"},
                                         NamingCase{"x.y.bmp", "out/x.y.bmp"},
                                         NamingCase{"dir.d/noext", "out/noext.bmp"},
                                         NamingCase{"/abs/.hidden.bmp", "out/.hidden.bmp"}));

// Puts the inputs in "in", the --output-dir results in "out" and the two-argument runs used for
// comparison in "single".
class ManyFiles : public BitmapExpandProgram {
 protected:
  void SetUp() override {
    BitmapExpandProgram::SetUp();
    fs::create_directory(Path("in"));
    fs::create_directory(Path("out"));
    fs::create_directory(Path("single"));
  }
  // A picture of its own size for each name, so that a mix-up of outputs shows.
  std::string Input(const std::string& name, int width) {
    const fs::path path = Path("in") / name;
    // PatternBitmap is called without a row order or bit mask here, unlike the other calls in this
    // file.
    StoreBmpFile(PatternBitmap(width, 3), path);
    return path.string();
  }
};

// The broken file sits between good ones, so the run must carry on after it and still enlarge
// c.bmp.
TEST_F(ManyFiles, EnlargeEachFileAsTheTwoArgumentFormDoesAndGoOnPastAFailure) {
  std::vector<std::string> inputs = {Input("a.bmp", 2), Input("b.bmp", 5)};
  const std::string broken = (Path("in") / "broken.bmp").string();
  WriteFileText(broken, "not a picture");
  inputs.push_back(broken);
  inputs.push_back(Input("c.bmp", 7));

  std::vector<std::string> arguments = {"--factor", "3", "--output-dir", Path("out")};
  arguments.insert(arguments.end(), inputs.begin(), inputs.end());
  const ProgramRun run = RunProgram(kProgram, arguments);

  // One failed input is enough to make the status 1, even though three files were stored.
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.standard_error, "bitmap-expand: " + broken +
                                    ": Stream read error (the file holds no BMP, JPEG, PNG or "
                                    "WebP picture)\n");
  // One line per stored file, in the inputs' order, with none for the broken file.
  const std::vector<std::string> lines = Lines(run.standard_output);
  ASSERT_EQ(lines.size(), 3u) << run.standard_output;
  EXPECT_TRUE(IsFileLine(lines[0], inputs[0], false)) << lines[0];
  EXPECT_TRUE(IsFileLine(lines[1], inputs[1], false)) << lines[1];
  EXPECT_TRUE(IsFileLine(lines[2], inputs[3], false)) << lines[2];
  EXPECT_FALSE(fs::exists(Path("out") / "broken.bmp"));
  // Each output must equal, byte for byte, the two-argument form run on the same input with the
  // same factor.
  for (const char* name : {"a", "b", "c"}) {
    const fs::path single = Path("single") / (std::string(name) + ".bmp");
    const ProgramRun alone = RunProgram(
        kProgram, {"--factor", "3", (Path("in") / (std::string(name) + ".bmp")), single});
    ASSERT_EQ(alone.exit_status, 0) << alone.standard_error;
    EXPECT_TRUE(ReadFileText(Path("out") / (std::string(name) + ".bmp")) == ReadFileText(single))
        << name << ".bmp differs from the two-argument form's";
  }
}

// Stores run beside the next enlargements; a store that fails still has its line in place.
TEST_F(ManyFiles, AStoreThatFailsGivesItsErrorLineInTheInputsOrder) {
  const std::vector<std::string> inputs = {Input("a.bmp", 2), Input("b.bmp", 3), Input("c.bmp", 4)};
  // b's output path is already a folder, so only b's store fails while a and c still succeed.
  fs::create_directory(Path("out") / "b.bmp");  // the store cannot replace a folder
  const ProgramRun run =
      RunProgram(kProgram, {"--output-dir", Path("out"), inputs[0], inputs[1], inputs[2]});
  EXPECT_EQ(run.exit_status, 1);
  const std::string error_start = "bitmap-expand: " + inputs[1] + ": Cannot create file \"";
  EXPECT_EQ(run.standard_error.substr(0, error_start.size()), error_start) << run.standard_error;
  // The failing store gives exactly one error line and no line on standard output.
  EXPECT_EQ(Lines(run.standard_error).size(), 1u);
  const std::vector<std::string> lines = Lines(run.standard_output);
  ASSERT_EQ(lines.size(), 2u) << run.standard_output;
  EXPECT_TRUE(IsFileLine(lines[0], inputs[0], false)) << lines[0];
  EXPECT_TRUE(IsFileLine(lines[1], inputs[2], false)) << lines[1];
  EXPECT_TRUE(fs::is_regular_file(Path("out") / "c.bmp"));
}

TEST_F(ManyFiles, AllDoneExitsZeroWithRepeatedTimes) {
  const std::vector<std::string> inputs = {Input("a.bmp", 4), Input("b.bmp", 3)};
  // The "--output-dir=" spelling is used here, with a repeat of 3, so each line carries two time
  // texts.
  const ProgramRun run = RunProgram(
      kProgram, {"--repeat", "3", "--output-dir=" + Path("out").string(), inputs[0], inputs[1]});
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(run.standard_error, "");
  const std::vector<std::string> lines = Lines(run.standard_output);
  ASSERT_EQ(lines.size(), 2u) << run.standard_output;
  EXPECT_TRUE(IsFileLine(lines[0], inputs[0], true)) << lines[0];
  EXPECT_TRUE(IsFileLine(lines[1], inputs[1], true)) << lines[1];
}

TEST_F(ManyFiles, AnInputWhoseOutputWouldReplaceAnotherFileOfTheRunFails) {
  // in/same.bmp and in/other/same.bmp both map to out/same.bmp, so the second one clashes with the
  // first.
  const std::string first = Input("same.bmp", 2);
  fs::create_directory(Path("in/other"));
  const std::string same_name = (Path("in/other") / "same.bmp").string();
  StoreBmpFile(PatternBitmap(6, 2, TRowOrder::BottomUp, kColourBits), same_name);
  const std::string in_place = Input("kept.bmp", 3);
  const std::string before = ReadFileText(in_place);

  // The output folder is the inputs' own for the last one.
  const ProgramRun run = RunProgram(kProgram, {"--output-dir", Path("out"), first, same_name});
  // With "in" as the output folder, kept.bmp's output path is the input itself.
  const ProgramRun over_input = RunProgram(kProgram, {"--output-dir", Path("in"), in_place});

  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.standard_error, "bitmap-expand: " + same_name + ": its output " +
                                    (Path("out") / "same.bmp").string() +
                                    " is also the output of " + first + "\n");
  EXPECT_EQ(Lines(run.standard_output).size(), 1u);
  TBitmap written;
  LoadBmpFile(written, Path("out") / "same.bmp");
  // The default factor makes the first input's 2 pixels 4 wide; the second's 6 would have given
  // 12.
  EXPECT_EQ(written.Width(), 4);  // the first input's enlargement, not the second's
  EXPECT_EQ(over_input.exit_status, 1);
  EXPECT_EQ(over_input.standard_error, "bitmap-expand: " + in_place + ": its output " +
                                           (Path("in") / "kept.bmp").string() +
                                           " would replace an input\n");
  // The refused run leaves the input's bytes as they were.
  EXPECT_EQ(ReadFileText(in_place), before);
}

TEST_F(ManyFiles, AnOutputFolderThatIsNoFolderIsOneErrorAndNothingIsRead) {
  const std::string input = Input("a.bmp", 2);
  // A folder that does not exist and an existing file that is not a folder each give their own
  // message.
  const std::pair<std::string, std::string> folders[] = {
      {Path("missing").string(), ": no such folder\n"},
      {input, ": not a folder\n"},
  };
  for (const auto& [folder, message] : folders) {
    const ProgramRun run = RunProgram(kProgram, {"--output-dir", folder, input});
    EXPECT_EQ(run.exit_status, 1);
    // Standard output stays empty because the folder is refused before any input is read.
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.standard_error, "bitmap-expand: " + folder + message);
  }
}

// A consumer that stops reading (a full disk) is told once; the status says it failed.
TEST_F(ManyFiles, AStandardOutputThatCannotBeWrittenIsOneErrorAndStatusOne) {
  const std::vector<std::string> inputs = {Input("a.bmp", 2), Input("b.bmp", 3)};
  // Every write to /dev/full fails, yet only one error line is expected for the two inputs' time
  // lines.
  const ProgramRun run = RunProgramWritingTo("/dev/full", kProgram,
                                             {"--output-dir", Path("out"), inputs[0], inputs[1]});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.standard_error,
            "bitmap-expand: cannot write standard output: No space left on device\n");
}

}  // namespace
