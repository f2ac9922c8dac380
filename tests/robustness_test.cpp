// The bad-input matrix: containers, streams and blocks that are wrong in every way we know of.
// Each gets the reader's defined behaviour or a clear run-time error, and nothing is written
// outside the planes (the sanitized build runs these too).
#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace {

using frontend::KeyDown;
using frontend::KeyUp;
using frontend::RunResult;
using frontend::ScriptEvent;
using frontend::Tap;
using testing_support::Harness;
using testing_support::Quiet;
using When = ScriptEvent::When;

struct Outcome {
  RunResult result;
  int exitCode;
  std::string out, err;
};

Outcome RunOn(const std::vector<uint8_t>* file, std::vector<ScriptEvent> script,
              platform::MachineConfig config = Quiet()) {
  Harness h(config, true);
  if (file) testing_support::WriteFile(h.Dir() / "zintal01.exe", *file);
  const auto outcome = h.Run(std::move(script));
  EXPECT_EQ(h.M().OffscreenWrites(), 0u);
  EXPECT_TRUE(h.U().runTime.HeapFaults().empty());
  if (outcome.result == RunResult::kExited && outcome.exitCode == 0) {
    EXPECT_EQ(h.U().runTime.BlocksInUse(), 0u) << "an orderly end gives every block back";
  }
  return {outcome.result, outcome.exitCode, h.U().runTime.ConsoleOut(), h.U().runTime.ConsoleErr()};
}

std::vector<uint8_t> Container(const IssueData& issue) {
  return BuildContainer(std::vector<uint8_t>(100, 0x4D), issue);
}

TEST(BadInput, Containers) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int exitCode;
    const char* line;
  };
  auto whole = Container(testing_support::DefaultIssue());
  const Case cases[] = {
      {"shorter than one picture", std::vector<uint8_t>(20000, 0x65), 100,
       "Runtime error 100 at LoadPicture.\n"},
      {"one byte short of its data", std::vector<uint8_t>(whole.begin() + 101, whole.end()), 100,
       "Runtime error 100 at LoadPicture.\n"},
      {"empty", {}, 100, "Runtime error 100 at LoadPicture.\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = RunOn(&c.file, Tap(0x01));
    EXPECT_EQ(o.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(o.err, c.line) << c.name;
  }
}

TEST(BadInput, HeapTooSmallForTheBlocks) {
  auto file = Container(testing_support::DefaultIssue());
  platform::MachineConfig config = Quiet();
  config.heapBytes = 50000;
  const Outcome o = RunOn(&file, {}, config);
  EXPECT_EQ(o.exitCode, 203);
  EXPECT_EQ(o.err, "Runtime error 203 at LoadTextBlocks.\n");
}

TEST(BadInput, PictureStreams) {
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
  };
  std::vector<uint8_t> overruns;
  while (overruns.size() + 3 <= kIntroRegionBytes)
    overruns.insert(overruns.end(), {0x65, 0xFF, 0x5A});
  const Case cases[] = {
      {"runs that overrun every plane", overruns},
      {"ends early: all literals", std::vector<uint8_t>(kIntroRegionBytes, 0x33)},
      {"ends inside a run token", std::vector<uint8_t>(kIntroRegionBytes, 0x65)},
  };
  for (const Case& c : cases) {
    IssueData issue = testing_support::DefaultIssue();
    issue.introStream = c.stream;
    issue.mainStream = c.stream;
    issue.mainStream.resize(kMainRegionBytes);
    auto file = Container(issue);
    const Outcome o = RunOn(&file, Tap(0x01));
    EXPECT_EQ(o.result, RunResult::kExited) << c.name;
    EXPECT_EQ(o.exitCode, 0) << c.name;
  }
}

TEST(BadInput, ContentsEntryCounts) {
  struct Case {
    int entries;
    const char* line;
  };
  const Case cases[] = {{0, "ERROR: Too few articles, 0\n"},
                        {30, "ERROR: Too few articles, 30\n"},
                        {32, "ERROR: Too many articles, 32\n"},
                        {501, "ERROR: Too many articles, 501\n"}};
  for (const Case& c : cases) {
    IssueData issue = testing_support::DefaultIssue();
    std::string text;
    for (int e = 0; e < c.entries; ++e) text += " \r\n";
    if (c.entries == 0) text = "NO ENTRIES\r\n";
    testing_support::SetBlock(issue, 0, text);
    auto file = Container(issue);
    const Outcome o = RunOn(&file, {});
    EXPECT_EQ(o.exitCode, 1) << c.entries;
    EXPECT_EQ(o.out, c.line);
  }
}

TEST(BadInput, StrangeBlocks) {
  IssueData issue = testing_support::DefaultIssue();
  // Contents: entry 1 is 300 characters wide; articles: only control bytes, only markers, lines
  // of 300 characters, and two hundred and more screen pages.
  std::string contents = testing_support::ContentsText(31);
  contents.insert(contents.find(" Entry 1") + 8, std::string(292, 'x'));
  testing_support::SetBlock(issue, 0, contents);
  issue.blocks[1] = std::string(kBlockTable[1], '\x01');
  std::string markers;
  while (markers.size() + 3 <= kBlockTable[2]) markers += "\x01\r\n";
  testing_support::SetBlock(issue, 2, markers);
  std::string wide;
  while (wide.size() + 302 <= kBlockTable[3]) wide += std::string(300, 'W') + "\r\n";
  testing_support::SetBlock(issue, 3, wide);
  std::string many;
  while (many.size() + 6 <= kBlockTable[5]) many += "a\r\n\x01\r\n";
  testing_support::SetBlock(issue, 5, many);
  auto file = Container(issue);

  // Through articles 1, 2, 3 with Right held on each, then on to 5 and its last page.
  std::vector<ScriptEvent> script = Tap(0x1C);
  for (int article = 1; article <= 3; ++article) {
    script.push_back(KeyDown(0xE04D));
    script.push_back(KeyUp(0xE04D, When::kFramesAfter, 200));
    for (const auto& e : Tap(0xE050)) script.push_back(e);
  }
  Harness h(issue, Quiet());
  for (const auto& e : Tap(0xE050)) script.push_back(e);
  script.push_back(KeyDown(0xE04D));
  script.push_back(KeyUp(0xE04D, When::kFramesAfter, 205 * 22));
  const auto outcome = h.Run(script);
  EXPECT_EQ(outcome.result, RunResult::kWaitingForInput);
  EXPECT_EQ(h.M().OffscreenWrites(), 0u);
  // Page 200 of 200: the indicator's last segment ends at byte column 77.
  EXPECT_EQ(h.Pixel(623, 88), 6);
  EXPECT_EQ(testing_support::ScreenLine(h, 8, 0), "a");

  const Outcome o = RunOn(&file, {});
  EXPECT_EQ(o.result, RunResult::kWaitingForInput);
}

}  // namespace
