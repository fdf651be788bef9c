/*
 * Tests the byte budget that caps bitmap memory at four bytes a pixel. It covers parsing
 * BITMAP_EXPANSION_PIXEL_BUDGET, the default, and the header check that adds room reserved by
 * LoadLimits. It also covers enlargement beside its source and what decoder buffers get beside a
 * picture. Finally, it checks how an address space limit and cgroup limits, read from a folder
 * tree, lower what is left. Tests that set the variable do so through ChosenBudget, which removes
 * it again.
 */
#include "platform/bitmap/pixel_budget.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "platform/bitmap/bitmap.h"
#include "platform/bitmap/memory_left.h"
#include "platform/core/exception.h"

namespace {

namespace fs = std::filesystem;

// What CgroupMemoryLeft gives when no limit is found anywhere on the path.
constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

// The budget variable for one test; the test processes run one test each, but a test that
// sets it also removes it.
class ChosenBudget {
 public:
  // The last argument 1 overwrites any value already set.
  explicit ChosenBudget(const char* value) { ::setenv("BITMAP_EXPANSION_PIXEL_BUDGET", value, 1); }
  ~ChosenBudget() { ::unsetenv("BITMAP_EXPANSION_PIXEL_BUDGET"); }
};

struct BudgetText {
  const char* text;
  std::size_t bytes;  // 0: not a budget
};

TEST(PixelBudget, VariableIsBytesWithAnOptionalBinaryUnit) {
  const BudgetText cases[] = {
      {"1000", 1000},
      {"64M", std::size_t{64} << 20},
      {"2g", std::size_t{2} << 30},
      {"1T", std::size_t{1} << 40},
      {"8k", 8192},
      {"", 0},
      {"lots", 0},
      {"-1", 0},
      {" 5", 0},
      {"5MB", 0},
      {"5 M", 0},
      {"12X", 0},
      {"99999999999999999999", 0},
      {"17179869184T", 0},
  };
  // Only digits count, optionally followed by one unit letter such as k, M, g or T. Spaces, signs,
  // unit words and overflowing values give 0: 17179869184T is 2^34 TiB, 2^74 bytes, past 64 bits.
  for (const BudgetText& c : cases)
    EXPECT_EQ(ParsePixelBudget(c.text), c.bytes) << '"' << c.text << '"';
  EXPECT_EQ(ParsePixelBudget(nullptr), 0u);
}

TEST(PixelBudget, DefaultRefusesMoreThanFourGibibytesFromTheSizeAlone) {
  EXPECT_EQ(FixedPixelBudget(), kDefaultPixelBudget);
  // 32768 × 32769 pixels is 2^30 + 2^15, which at four bytes is 2^32 + 131,072 bytes, just past
  // four gibibytes.
  EXPECT_THROW(CheckPixelBudget(32768, 32769), EOutOfMemory);
  EXPECT_NO_THROW(CheckPixelBudget(1000, 1000));
  TBitmap bitmap;
  bitmap.SetSize(3, 2);
  // A refused SetSize throws before changing anything, so the bitmap keeps its width of 3.
  EXPECT_THROW(bitmap.SetSize(40000, 40000), EOutOfMemory);
  EXPECT_EQ(bitmap.Width(), 3);
}

TEST(PixelBudget, VariableSetsTheBudgetAndAnInvalidOneIsIgnored) {
  {
    const ChosenBudget budget("1M");
    EXPECT_EQ(FixedPixelBudget(), std::size_t{1} << 20);
    TBitmap bitmap;
    // 1 MiB at four bytes a pixel is 262,144 pixels, so 512 × 512 fits exactly and 513 × 512 is
    // one 2,048-byte row too many.
    EXPECT_NO_THROW(bitmap.SetSize(512, 512));  // exactly 1 MiB
    EXPECT_THROW(bitmap.SetSize(513, 512), EOutOfMemory);
    EXPECT_EQ(bitmap.Width(), 512);
  }
  const ChosenBudget budget("a lot");
  // An unparsable value falls back to the default, not to zero.
  EXPECT_EQ(FixedPixelBudget(), kDefaultPixelBudget);
}

TEST(PixelBudget, HeaderCheckKeepsRoomForWhatTheLimitsReserve) {
  const ChosenBudget budget("1M");
  LoadLimits twice;
  twice.reserved_per_pixel = 4;                       // the picture and four times it
  EXPECT_NO_THROW(CheckHeaderSize(twice, 228, 229));  // 208,848 bytes, 1,044,240 in all
  // 229 × 229 is 52,441 pixels and 209,764 picture bytes, 1,048,820 in all: 244 past 1 MiB.
  EXPECT_THROW(CheckHeaderSize(twice, 229, 229), EOutOfMemory);
  LoadLimits thrice;
  thrice.reserved_per_pixel = 9;
  // With 9 the same picture needs ten times 208,848 bytes, 2,088,480, about twice the budget.
  EXPECT_THROW(CheckHeaderSize(thrice, 228, 229), EOutOfMemory);
  // Default LoadLimits reserve nothing, so the header check matches the bare 512 × 512 boundary.
  EXPECT_NO_THROW(CheckHeaderSize(LoadLimits{}, 512, 512));
  EXPECT_THROW(CheckHeaderSize(LoadLimits{}, 513, 512), EOutOfMemory);
}

TEST(PixelBudget, HeaderCheckRunsTheCallersOwnCheckFirst) {
  const ChosenBudget budget("1M");
  std::size_t checked_width = 0;
  LoadLimits limits;
  limits.reserved_per_pixel = 4;
  limits.check_size = [&](std::size_t width, std::size_t) {
    checked_width = width;
    if (width > 300)
      throw EInvalidGraphicOperation("too wide to store");
  };
  EXPECT_NO_THROW(CheckHeaderSize(limits, 20, 10));
  EXPECT_EQ(checked_width, 20u);
  // 301 × 1 fails in the caller's check although the budget allows it, which shows that check runs
  // first. 300 × 300 passes it and then fails the budget: 90,000 pixels, 360,000 bytes, 1,800,000
  // with the reserve.
  EXPECT_THROW(CheckHeaderSize(limits, 301, 1), EInvalidGraphicOperation);
  EXPECT_THROW(CheckHeaderSize(limits, 300, 300), EOutOfMemory);
  // The budget alone, as every bitmap checks it, knows nothing of the caller's limits.
  EXPECT_NO_THROW(CheckPixelBudget(301, 1));
}

TEST(PixelBudget, EnlargementCountsBesideItsSource) {
  const ChosenBudget budget("1M");
  // The source stays beside a result of factor² times its pixels. At factor 2, 228 × 229 needs
  // 208,848 × 5 = 1,044,240 bytes, under 1 MiB, while 229 × 229 needs 1,048,820, over it.
  EXPECT_NO_THROW(CheckEnlargementBudget(228, 229, 2));
  EXPECT_THROW(CheckEnlargementBudget(229, 229, 2), EOutOfMemory);
  EXPECT_THROW(CheckEnlargementBudget(200, 200, 3), EOutOfMemory);  // 160,000 × 10
  // The product overflows size_t and is refused rather than wrapped to a small number.
  EXPECT_THROW(CheckEnlargementBudget(std::size_t{1} << 40, std::size_t{1} << 40, 2), EOutOfMemory);
}

TEST(PixelBudget, DecoderBuffersGetWhatThePictureLeaves) {
  const ChosenBudget budget("1M");
  EXPECT_EQ(MemoryBudgetBeside(0), std::size_t{1} << 20);
  EXPECT_EQ(MemoryBudgetBeside(1000), (std::size_t{1} << 20) - 1000);
  // A picture larger than the budget leaves 0, not a wrapped-around difference.
  EXPECT_EQ(MemoryBudgetBeside(std::size_t{2} << 20), 0u);
  LoadLimits twice;
  twice.reserved_per_pixel = 4;
  // With reserved_per_pixel 4, a 1,000-byte picture takes 5,000 bytes, leaving 1,043,576.
  EXPECT_EQ(MemoryBudgetBeside(1000, twice), (std::size_t{1} << 20) - 5000);
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizer needs its address space, so this runs in the ordinary builds only.
TEST(PixelBudget, AddressSpaceLimitLowersTheBudget) {
  // Runs inside the EXPECT_EXIT child, so the lowered RLIMIT_AS never reaches the rest of the
  // process; the child reports through its exit code.
  const auto capped = [] {
    rlimit now{};
    ::getrlimit(RLIMIT_AS, &now);
    std::size_t in_use = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmSize:", 0) == 0)
        in_use = std::stoull(line.substr(7)) * 1024;
    }
    // The cap is the current VmSize, which /proc/self/status gives in kB (hence × 1024), plus 256
    // MiB, so MemoryLeft should see at most 256 MiB.
    const rlim_t cap = in_use + (rlim_t{256} << 20);
    const rlimit limit{cap, now.rlim_max};
    ::setrlimit(RLIMIT_AS, &limit);
    const std::size_t left = MemoryLeft();
    bool refused = false;
    try {
      CheckPixelBudget(16384, 8192);  // 512 MiB: under the default, over the cap
    } catch (const EOutOfMemory&) {
      refused = true;
    }
    // _Exit ends the child without running destructors or atexit handlers; code 0 means both the
    // estimate and the refusal held.
    std::_Exit(left <= (std::size_t{256} << 20) && refused ? 0 : 1);
  };
  EXPECT_EXIT(capped(), testing::ExitedWithCode(0), "");
}
#endif

// A cgroup hierarchy laid out in a folder, as the kernel shows it.
class CgroupFolder : public testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps concurrent test processes apart in the shared temp
    // directory.
    root_ = fs::temp_directory_path() / ("cgroup-test-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "session" / "job");
  }
  void TearDown() override { fs::remove_all(root_); }
  void Write(const std::string& file, const std::string& text) {
    std::ofstream(root_ / file) << text << '\n';
  }
  // Looks for limits from the job folder up to root_, the hierarchy the tests write into.
  std::size_t Left() { return CgroupMemoryLeft(root_, root_ / "session" / "job"); }

  fs::path root_;
};

TEST_F(CgroupFolder, VersionTwoLimitLessUsageWithDroppableCacheFree) {
  EXPECT_EQ(Left(), kUnlimited);
  Write("session/job/memory.max", "1000000");
  Write("session/job/memory.current", "400000");
  Write("session/job/memory.stat", "anon 300000\ninactive_file 100000\nactive_file 0");
  // 1,000,000 − (400,000 usage − 100,000 file cache from memory.stat) = 700,000.
  EXPECT_EQ(Left(), 700000u);
  // A tighter limit further up the tree holds too; "max" is no limit.
  Write("session/memory.max", "500000");
  Write("session/memory.current", "450000");
  // The parent has no memory.stat and allows only 500,000 − 450,000 = 50,000, below the job's
  // 700,000, so the smallest amount on the path wins.
  EXPECT_EQ(Left(), 50000u);
  Write("session/memory.max", "max");
  Write("session/job/memory.high", "600000");
  // memory.high counts as a limit too: 600,000 − 300,000 = 300,000.
  EXPECT_EQ(Left(), 300000u);
}

TEST_F(CgroupFolder, VersionOneLimitAndItsHugeNoLimitValue) {
  Write("session/job/memory.limit_in_bytes", "9223372036854771712");
  Write("session/job/memory.usage_in_bytes", "400000");
  // A version-one limit this large stands for no limit, so the result is kUnlimited.
  EXPECT_EQ(Left(), kUnlimited);
  Write("session/job/memory.limit_in_bytes", "2000000");
  Write("session/job/memory.stat", "inactive_file 5\ntotal_inactive_file 100000");
  // total_inactive_file is taken off usage, not inactive_file: 2,000,000 − (400,000 − 100,000) =
  // 1,700,000.
  EXPECT_EQ(Left(), 1700000u);
  Write("session/job/memory.usage_in_bytes", "3000000");
  // Usage above the limit gives 0 rather than wrapping.
  EXPECT_EQ(Left(), 0u);
}

}  // namespace
