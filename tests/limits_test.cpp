// Memory bounded by the work, not by the input's faults: zintool check measured from outside
// (peak resident memory by /usr/bin/time) on the largest and most hostile inputs within its caps,
// and files of 2 and 4 GiB (sparse) read by their size.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "tests/test_support.h"
#include "tests/tool_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::Zintool;

constexpr long kMiB = 1024;  // /usr/bin/time counts in KiB

// AddressSanitizer's shadow memory and quarantine make resident memory no measure of the tool's
// own: there the cases run and their outputs are checked, but not their peaks.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeaksMeaningful = false;
#else
constexpr bool kPeaksMeaningful = true;
#endif

struct Measured {
  int code = -1;
  long peakKiB = -1;
  std::string output;
};

// zintool ARGS under /usr/bin/time: its exit code, its peak resident memory and its output.
Measured MeasureZintool(const std::string& args) {
  const std::string command = "/usr/bin/time -f '@peak %M' " ZINTOOL_PATH " " + args + " 2>&1";
  Measured measured;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return measured;
  std::array<char, 4096> buffer{};
  size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    if (measured.output.size() < (1 << 20)) measured.output.append(buffer.data(), got);
  }
  const int status = ::pclose(pipe);
  measured.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const size_t at = measured.output.rfind("@peak ");
  if (at != std::string::npos) measured.peakKiB = std::stol(measured.output.substr(at + 6));
  return measured;
}

void Fill(const fs::path& path, size_t bytes, char c) {
  std::ofstream(path, std::ios::binary) << std::string(bytes, c);
}

// An RGBA PNG of zeros, 8192x8192 unless told: a few hundred KB that would decode to 256 MiB.
// Indexed, its one palette entry black.
void WritePngBomb(const fs::path& path, uint32_t width = 8192, uint32_t height = 8192,
                  bool indexed = false) {
  const std::string row(width * (indexed ? 1 : 4) + 1, '\0');
  std::ofstream(path, std::ios::binary) << testing_support::PngFile(
      width, height, 8, indexed ? 3 : 6, indexed ? std::string(3, '\0') : "",
      [&](uint32_t) { return row; });
}

TEST(Limits, CheckStaysSmallOnHostileTexts) {
  if (!fs::exists("/usr/bin/time")) GTEST_SKIP() << "needs /usr/bin/time";
  TempDir dir;
  const fs::path s = dir.Path() / "s";
  ASSERT_EQ(Zintool({"new", s.string()}).code, 0);
  struct Case {
    const char* name;
    void (*make)(const fs::path& s);
    const char* says;
  };
  const Case cases[] = {
      {"16 MiB of 0xFF", [](const fs::path& s) { Fill(s / "articles/19.txt", 16 << 20, '\xFF'); },
       "and 16,777,116 more of these in"},
      {"two texts of 8 MiB of 0xFF",
       [](const fs::path& s) {
         Fill(s / "articles/19.txt", 8 << 20, '\xFF');
         Fill(s / "articles/20.txt", 8 << 20, '\xFF');
       },
       "16777216 errors"},
      {"16 MiB of newlines", [](const fs::path& s) { Fill(s / "articles/19.txt", 16 << 20, '\n'); },
       "runs out of its slot"},
      {"16 MiB of control bytes on lines",
       [](const fs::path& s) {
         std::string line = "\x02\n";
         std::ofstream out(s / "articles/19.txt", std::ios::binary);
         for (int i = 0; i < (8 << 20); ++i) out << line;
       },
       "more of these in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(s);
    ASSERT_EQ(Zintool({"new", s.string()}).code, 0);
    c.make(s);
    const Measured m = MeasureZintool("check " + s.string());
    EXPECT_EQ(m.code, 1);
    EXPECT_NE(m.output.find(c.says), std::string::npos) << m.output.substr(0, 2000);
    EXPECT_GT(m.peakKiB, 0);
    if (kPeaksMeaningful) {
      EXPECT_LT(m.peakKiB, 64 * kMiB) << "peak resident memory in KiB";
    }
    EXPECT_LT(std::count(m.output.begin(), m.output.end(), '\n'), 250) << "the list is capped";
  }
}

TEST(Limits, APngBombIsRefusedFromItsHeader) {
  if (!fs::exists("/usr/bin/time")) GTEST_SKIP() << "needs /usr/bin/time";
  TempDir dir;
  const fs::path s = dir.Path() / "s";
  ASSERT_EQ(Zintool({"new", s.string()}).code, 0);
  WritePngBomb(s / "intro.png");
  ASSERT_LT(fs::file_size(s / "intro.png"), 1u << 20);
  const Measured m = MeasureZintool("check " + s.string());
  EXPECT_EQ(m.code, 1);
  EXPECT_NE(m.output.find("the picture is 8192x8192, not 640x480"), std::string::npos) << m.output;
  if (kPeaksMeaningful) {
    EXPECT_LT(m.peakKiB, 32 * kMiB);
  }
}

// picture takes any size up to 24 megapixels: past them a bomb is refused from its header, and
// a picture at the limit is decoded once, into its own pixels (96 MiB; and indices, 24 MiB, for
// an indexed one), not a second time.
TEST(Limits, PictureRefusesABombAndDecodesTheLargestOnce) {
  if (!fs::exists("/usr/bin/time")) GTEST_SKIP() << "needs /usr/bin/time";
  TempDir dir;
  struct Case {
    uint32_t width, height;
    bool indexed;
    int code;
    const char* says;
    long mostKiB;
  };
  const Case cases[] = {
      {8192, 8192, false, 1, "the picture is 8192x8192, more than the 24 megapixels", 32 * kMiB},
      {8192, 3073, true, 1, "the picture is 8192x3073, more than the 24 megapixels", 32 * kMiB},
      {8192, 3072, false, 0, "(scaled from 8192x3072)", 144 * kMiB},
      {8192, 3072, true, 0, "(scaled from 8192x3072)", 140 * kMiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                 (c.indexed ? " indexed" : " RGBA"));
    const fs::path bomb = dir.Path() / "bomb.png", out = dir.Path() / "out.png";
    WritePngBomb(bomb, c.width, c.height, c.indexed);
    ASSERT_LT(fs::file_size(bomb), 1u << 20);
    const Measured m = MeasureZintool("picture " + bomb.string() + " -o " + out.string() +
                                      " --palette intro --fit");
    EXPECT_EQ(m.code, c.code) << m.output;
    EXPECT_NE(m.output.find(c.says), std::string::npos) << m.output;
    EXPECT_EQ(fs::exists(out), c.code == 0);
    if (kPeaksMeaningful) {
      EXPECT_LT(m.peakKiB, c.mostKiB) << "peak resident memory in KiB";
    }
  }
}

// Sparse files of 2 and 4 GiB: sizes are 64-bit in the machine's file services and the tools.
TEST(Limits, FilesOfTwoAndFourGiB) {
  TempDir dir;
  const fs::path zeros = dir.Path() / "s2g", tail = dir.Path() / "b4";
  std::error_code error;
  testing_support::WriteFile(zeros, {});
  fs::resize_file(zeros, uintmax_t{2} << 30, error);
  if (error) GTEST_SKIP() << "this file system can't make a sparse 2 GiB file: " << error.message();
  const auto whole =
      BuildContainer(std::vector<uint8_t>(100, 0x4D), testing_support::DefaultIssue());
  testing_support::WriteFile(tail, {});
  fs::resize_file(tail, uintmax_t{4} << 30, error);
  if (error) GTEST_SKIP() << "this file system can't make a sparse 4 GiB file: " << error.message();
  {
    std::ofstream out(tail, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(whole.data() + whole.size() - kDataBytes), kDataBytes);
  }
  // The reader: 2 GiB of zeros is any other non-issue; 4 GiB ending in an issue opens.
  {
    testing_support::Harness h(testing_support::Quiet(), true);
    fs::create_symlink(zeros, h.Dir() / "zintal01.exe");
    const auto outcome = h.Run(frontend::Tap(0x01));
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(h.TheMachine().ConsoleOut().find("ERROR: Too few articles, 0"), std::string::npos);
  }
  {
    testing_support::Harness h(testing_support::Quiet(), true);
    fs::create_symlink(tail, h.Dir() / "zintal01.exe");
    const auto outcome = h.Run(frontend::Tap(0x01));
    EXPECT_EQ(outcome.ending, platform::Ending::kExited);
    EXPECT_EQ(outcome.exitCode, 0) << h.TheMachine().ConsoleOut() << h.TheMachine().ConsoleErr();
  }
  // The tools read the data at the end, however far it is.
  const auto check = Zintool({"check", tail.string()});
  EXPECT_EQ(check.code, 0) << check.out << check.err;
  const std::string reader = testing_support::MakeReader(dir).string();
  const fs::path grafted = dir.Path() / "g.exe";
  EXPECT_EQ(Zintool({"graft", tail.string(), "-o", grafted.string(), "--reader", reader}).code, 0);
  EXPECT_EQ(fs::file_size(grafted), 3000u + kDataBytes);
  EXPECT_EQ(Zintool({"check", zeros.string()}).code, 1);
}

}  // namespace
