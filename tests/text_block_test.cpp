// Line scanning and the cutting of articles into screen pages, byte sequence by byte sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/article_viewer.h"
#include "reader/text_block.h"
#include "tests/test_support.h"

namespace {

using frontend::KeyDown;
using frontend::Tap;
using testing_support::Harness;
using testing_support::Quiet;
using testing_support::ScreenLine;

TextBlock BlockFrom(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size())};
}

std::string ManyLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line\r\n";
  return text;
}

TEST(ScanLine, TerminatorsCountTwoBytes) {
  struct Case {
    std::string bytes;
    uint32_t start, end, next;
  };
  const Case cases[] = {
      {"ab\r\ncd\r\n", 0, 2, 4},
      {"ab\rcd\r\n", 0, 2, 4},  // a CR without LF takes the next character along
      {"ab\tcd\r\n", 0, 2, 4},  // so does any byte below 32 inside a line
      {"ab\r\ncd", 4, 6, 8},    // a last line without CR LF ends at the block's end
      {"", 0, 0, 2},            // an empty block is one empty line
      {"\x01\r\nab", 0, 0, 2},  // a 1 at position 0 is an ordinary terminator
  };
  for (const Case& c : cases) {
    const LineScan scan = ScanLine(BlockFrom(c.bytes), c.start);
    EXPECT_EQ(scan.end, c.end) << c.bytes;
    EXPECT_EQ(scan.next, c.next) << c.bytes;
  }
  const std::string contents = " entry\r\nheading\r\n\r\n";
  EXPECT_TRUE(IsContentsEntry(BlockFrom(contents), 0));
  EXPECT_FALSE(IsContentsEntry(BlockFrom(contents), 8));
  EXPECT_FALSE(IsContentsEntry(BlockFrom(contents), 17)) << "an empty line is no entry";
  EXPECT_FALSE(IsPageBreak(BlockFrom("ab\x01"), 3)) << "nothing at or past the size is read";
}

TEST(CutArticle, PagesEndAtFortyLinesAndAtMarkers) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<uint32_t> starts;
  };
  const std::string forty = ManyLines(40);
  const Case cases[] = {
      {"two-page article of 11 bytes", "ab\r\n\x01\r\ncd\r\n", {0, 7}},
      {"up to 40 lines", ManyLines(40), {0}},
      {"41 lines", ManyLines(41), {0, 240}},
      {"marker after line 5", ManyLines(5) + "\x01\r\n" + ManyLines(3), {0, 33}},
      {"marker after the 40th line", forty + "\x01\r\nx\r\n", {0, 243}},
      {"marker as the last three bytes", "ab\r\n\x01\r\n", {0}},
      {"two markers in a row", "ab\r\n\x01\r\n\x01\r\ncd\r\n", {0, 7}},
      {"empty block", "", {0}},
      {"last line without CR LF", "ab\r\ncd", {0}},
  };
  for (const Case& c : cases) {
    CutArticle(BlockFrom(c.bytes));
    ASSERT_EQ(articlePageCount, c.starts.size()) << c.name;
    for (size_t k = 0; k < c.starts.size(); ++k) {
      EXPECT_EQ(articlePageStart[k + 1], c.starts[k]) << c.name << " page " << k + 1;
    }
  }
}

TEST(CutArticle, StopsAtTwoHundredPages) {
  std::string bytes;
  for (int i = 0; i < 250; ++i) bytes += "a\r\n\x01\r\n";
  CutArticle(BlockFrom(bytes));
  EXPECT_EQ(articlePageCount, 200);
  EXPECT_EQ(articlePageStart[200], 199u * 6);
}

// The same sequences as the reader shows them.
TEST(ArticlePages, DrawnAsCut) {
  struct Case {
    const char* name;
    std::string article;
    std::vector<std::vector<std::string>> pages;  // left column rows 0.. of each page
  };
  const Case cases[] = {
      {"two-page article", "ab\r\n\x01\r\ncd\r\n", {{"ab", ""}, {"cd"}}},
      {"CR without LF", "ab\rcd\r\nef\r\n", {{"ab", "d", "ef"}}},
      {"two markers in a row", "ab\r\n\x01\r\n\x01\r\ncd\r\nef\r\n", {{"ab"}, {"", "", "d", "ef"}}},
  };
  for (const Case& c : cases) {
    IssueData issue = testing_support::DefaultIssue();
    testing_support::SetBlock(issue, 1, c.article);
    Harness h(issue, Quiet());
    std::vector<frontend::ScriptEvent> script = Tap(0x1C);
    for (size_t p = 1; p < c.pages.size(); ++p) {
      for (const auto& e : Tap(0xE04D)) script.push_back(e);
    }
    // Check each page as it is shown: at the mark after it.
    size_t page = 0;
    std::vector<frontend::ScriptEvent> full;
    for (size_t i = 0; i < script.size(); ++i) {
      full.push_back(script[i]);
      if (i % 2 == 1) full.push_back(frontend::Mark("page"));
    }
    h.Front().onMark = [&](const frontend::ScriptEvent&) {
      const auto& rows = c.pages[page];
      for (size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(ScreenLine(h, 8, static_cast<int>(r)), rows[r]) << c.name << " page " << page;
      }
      EXPECT_EQ(ScreenLine(h, 328, 0), "") << "the right column stays empty";
      ++page;
    };
    h.Run(full);
    EXPECT_EQ(page, c.pages.size()) << c.name;
  }
}

}  // namespace
