// The worked examples, on the public routines and on the straightforward ones.

#include <gtest/gtest.h>

#include "expansion_routines.h"
#include "tests/support/picture.h"

namespace {

// Each value fills red, green and blue, with the top byte zero.
std::vector<std::uint32_t> Greys(std::initializer_list<unsigned> values) {
  std::vector<std::uint32_t> words;
  for (unsigned value : values)
    words.push_back(value * 0x010101u);
  return words;
}

// A source picture, the factor to enlarge it by and the destination every routine of that factor
// must give.
struct WorkedExample {
  const char* name;
  unsigned factor;
  Picture source;
  Picture expected;
};

// Static, so the pointers ExampleRuns keeps into it stay valid for the whole run.
const std::vector<WorkedExample>& WorkedExamples() {
  // Pictures are a width and their words row by row. Copied source words keep their top byte
  // (0x80102030, 0xFF0A64C8), while blended words get zero. The last rows and columns repeat the
  // ones before them, and in three-fold so do the first ones. ThreeFoldGrey's middle words are
  // Cell3x's block for 10, 200, 60, 250.
  static const std::vector<WorkedExample> examples = {
      {"TwoFoldColour", 2,
       Picture(2, {0x80102030, 0x00151A1F, 0x00030507, 0x00FFFFFF, 0x000A0B0C, 0x00646465}),
       Picture(4, {0x80102030, 0x00121D27, 0x00151A1F, 0x00151A1F,  //
                   0x0009121B, 0x004A5056, 0x008A8C8F, 0x008A8C8F,  //
                   0x00030507, 0x00818283, 0x00FFFFFF, 0x00FFFFFF,  //
                   0x00060809, 0x005C5D5E, 0x00B1B1B2, 0x00B1B1B2,  //
                   0x000A0B0C, 0x00373738, 0x00646465, 0x00646465,  //
                   0x000A0B0C, 0x00373738, 0x00646465, 0x00646465})},
      {"ThreeFoldGrey", 3, Picture(2, Greys({10, 200, 60, 250})),
       Picture(6, Greys({10, 10, 73,  135, 200, 200,  //
                         10, 10, 73,  135, 200, 200,  //
                         26, 26, 108, 143, 214, 214,  //
                         43, 43, 117, 152, 231, 231,  //
                         60, 60, 122, 185, 250, 250,  //
                         60, 60, 122, 185, 250, 250}))},
      {"ThreeFoldColourAndTopByte", 3, Picture(2, {0xFF0A64C8, 0x00C81E32, 0x003CF000, 0x00FA5A7D}),
       Picture(6, {0xFF0A64C8, 0xFF0A64C8, 0x00494C94, 0x00873563, 0x00C81E32, 0x00C81E32,  //
                   0xFF0A64C8, 0xFF0A64C8, 0x00494C94, 0x00873563, 0x00C81E32, 0x00C81E32,  //
                   0x001A9184, 0x001A9184, 0x006C726A, 0x008F625D, 0x00D6324A, 0x00D6324A,  //
                   0x002BBF42, 0x002BBF42, 0x00758854, 0x0098705C, 0x00E74563, 0x00E74563,  //
                   0x003CF000, 0x003CF000, 0x007ABC29, 0x00B98B52, 0x00FA5A7D, 0x00FA5A7D,  //
                   0x003CF000, 0x003CF000, 0x007ABC29, 0x00B98B52, 0x00FA5A7D, 0x00FA5A7D})},
      // Two-weight blends of white give 252: white does not stay uniform.
      {"ThreeFoldWhite", 3, Picture(2, Greys({255, 255, 255, 255})),
       Picture(6, Greys({255, 255, 252, 252, 255, 255,  //
                         255, 255, 252, 252, 255, 255,  //
                         252, 252, 255, 255, 252, 252,  //
                         252, 252, 255, 255, 252, 252,  //
                         255, 255, 252, 252, 255, 255,  //
                         255, 255, 252, 252, 255, 255}))},
      // Both two-fold blends of equal words return the word.
      {"TwoFoldOneColour", 2, Picture(3, 4, 0x00336699u), Picture(6, 8, 0x00336699u)},
  };
  return examples;
}

struct ExampleRun {
  const WorkedExample* example;
  const ExpansionRoutine* routine;
};

// Pairs each example with every routine of its factor, so an example whose factor no routine has
// runs nowhere.
std::vector<ExampleRun> ExampleRuns() {
  std::vector<ExampleRun> runs;
  for (const auto& example : WorkedExamples())
    for (const auto& routine : AllExpansionRoutines())
      if (routine.factor == example.factor)
        runs.push_back({&example, &routine});
  return runs;
}

class WorkedExampleTest : public ::testing::TestWithParam<ExampleRun> {};

TEST_P(WorkedExampleTest, GivesTheDestinationWordForWord) {
  const auto& [example, routine] = GetParam();
  const TBitmap source = BitmapOf(example->source);
  // The destination is made at the expected size before the routine writes into it.
  TBitmap destination = PatternBitmap(static_cast<int>(example->expected.width),
                                      static_cast<int>(example->expected.height));
  routine->expand(destination, source);
  EXPECT_TRUE(SamePicture(example->expected, PictureOf(destination)));
  // The source must come through unchanged.
  EXPECT_TRUE(SamePicture(example->source, PictureOf(source)));
  EXPECT_EQ(destination.PixelFormat(), pf32bit);
}

INSTANTIATE_TEST_SUITE_P(Examples, WorkedExampleTest, ::testing::ValuesIn(ExampleRuns()),
                         [](const auto& info) {
                           // Names read as example and routine, e.g. ThreeFoldGrey_ followed by
                           // the routine's name.
                           return std::string(info.param.example->name) + "_" +
                                  info.param.routine->name;
                         });

}  // namespace
