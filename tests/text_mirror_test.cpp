// The web page's text mirror: the screen's text read back from display memory.
#include <gtest/gtest.h>

#include "frontends/web/text_mirror.h"
#include "tests/test_support.h"

namespace {

using frontend::ScreenText;
using frontend::Tap;
using testing_support::Harness;
using testing_support::kDown;
using testing_support::kEnter;
using testing_support::kEsc;
using testing_support::Quiet;

// Splits the text on '\n'. A failure is recorded if text follows the last newline, and that text
// is left out of the result.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "every line ends with a newline";
  return lines;
}

TEST(TextMirror, ContentsPageMarksTheSelectedEntryOnly) {
  Harness h;
  h.Run();
  auto lines = LinesOf(ScreenText(h.TheMachine().Screen()));
  // A contents page holds 20 lines, the heading and 19 entries, as ContentsText lays out its 31
  // entries.
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0], "HEADING");
  // Only the selected entry gets the marker and the "(selected)" suffix. At start that is entry 1;
  // one Down moves both to entry 2.
  EXPECT_EQ(lines[1], " \u25B8 Entry 1 (selected)");
  EXPECT_EQ(lines[2], " Entry 2");

  Harness down;
  down.Run(Tap(kDown));
  lines = LinesOf(ScreenText(down.TheMachine().Screen()));
  EXPECT_EQ(lines[1], " Entry 1");
  EXPECT_EQ(lines[2], " \u25B8 Entry 2 (selected)");
}

TEST(TextMirror, ArticleColumnsInReadingOrderFromCodePage437) {
  IssueData issue = testing_support::DefaultIssue();
  std::string text = "Caf\x82 \x9C \xB0\r\n";  // é, a pound sign, a light shade
  for (int k = 2; k <= 41; ++k) text += "Line " + std::to_string(k) + "\r\n";
  testing_support::SetBlock(issue, 1, text);
  Harness h(issue, Quiet());
  h.Run(Tap(kEnter));
  const auto lines = LinesOf(ScreenText(h.TheMachine().Screen()));
  ASSERT_EQ(lines.size(), 40u) << "page 1: twenty lines a column";
  EXPECT_EQ(lines[0], "Caf\u00E9 \u00A3 \u2591");
  EXPECT_EQ(lines[19], "Line 20");
  EXPECT_EQ(lines[20], "Line 21") << "the right column follows the left";
  EXPECT_EQ(lines[39], "Line 40");
}

TEST(TextMirror, NoTextOnceTheProgramHasEnded) {
  Harness h;
  // Esc at the contents ends the program, and after that the mirror gives an empty string.
  h.Run(Tap(kEsc));
  EXPECT_EQ(ScreenText(h.TheMachine().Screen()), "");
}

}  // namespace
