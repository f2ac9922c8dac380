// The contents page as the user meets it: the entry check, the bar by key and by pointing, page
// turns, opening entries.
#include <gtest/gtest.h>

#include "reader/contents_page.h"
#include "tests/test_support.h"

namespace {

using frontend::Button;
using frontend::KeyDown;
using frontend::KeyUp;
using frontend::PointerTo;
using frontend::ScriptEvent;
using frontend::Tap;
using platform::Ending;
using platform::StopReason;
using platform::TraceKind;
using testing_support::BarRow;
using testing_support::Harness;
using testing_support::Join;
using testing_support::kDown;
using testing_support::kEnter;
using testing_support::kEsc;
using testing_support::kLeft;
using testing_support::kRight;
using testing_support::kUp;
using testing_support::Quiet;
using testing_support::ScreenLine;
using When = ScriptEvent::When;

// Frames in which the highlight bar was toggled (each toggle selects read plane 0).
std::vector<uint64_t> BarToggleFrames(const Harness& h) {
  std::vector<uint64_t> frames;
  for (const auto& e : h.Events(TraceKind::kPortOutWord)) {
    // A word write to the VGA graphics controller's index port carries the register in its low
    // byte and the value in its high byte, so 0x0004 sets register 4, the read map select, to
    // plane 0.
    if (e.a == 0x3CE && e.b == 0x0004) frames.push_back(e.frame);
  }
  return frames;
}

// A count of 30 or 32 ends the reader with code 1 and its message; the default issue's 31 entries
// pass.
TEST(Contents, EntryCountCheck) {
  struct Case {
    int entries;
    const char* line;
  };
  const Case cases[] = {{30, "ERROR: Too few articles, 30\n"},
                        {32, "ERROR: Too many articles, 32\n"}};
  for (const Case& c : cases) {
    IssueData issue = testing_support::DefaultIssue();
    testing_support::SetBlock(issue, 0, testing_support::ContentsText(c.entries));
    Harness h(issue, Quiet());
    const auto outcome = h.Run();
    EXPECT_EQ(outcome.ending, Ending::kExited);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(h.U().runTime.ConsoleOut(), c.line);
    // The failed check exits while the screen is still in graphics mode.
    EXPECT_TRUE(h.TheMachine().Screen().GraphicsMode()) << "no shutdown after the check fails";
  }
  Harness h;
  // Running out of script means the reader reached its first wait for input on the contents page.
  EXPECT_EQ(h.Run().stop, StopReason::kInputUsedUp) << "31 entries pass";
  EXPECT_EQ(ScreenLine(h, 8, 0), "HEADING");
  EXPECT_EQ(ScreenLine(h, 8, 1), " Entry 1");
  // Row 0 holds the heading, so the bar starts on row 1, the first entry.
  EXPECT_EQ(BarRow(h), 1);
}

TEST(Contents, CuttingCountsBeyondTheTables) {
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += " e\r\n";
  const TextBlock block{reinterpret_cast<const uint8_t*>(bytes.data()),
                        static_cast<uint16_t>(bytes.size())};
  EXPECT_EQ(CutContents(block), 10000u);
  EXPECT_EQ(contentsPageCount, 200);
  // The count goes on to 10000 while the page table stops at 200 pages; with twenty entry lines a
  // page, page 200 starts at entry 199 * 20 + 1 = 3981.
  EXPECT_EQ(contentsPages[200].firstEntry, 199 * 20 + 1);
}

TEST(Contents, HeldKeysMoveTheBarWithFiveFramePausesAndStopAtThePageEnds) {
  Harness h;
  h.Run({KeyDown(kDown), KeyUp(kDown, When::kFramesAfter, 300)});
  EXPECT_EQ(BarRow(h), 19) << "stops at the page's last entry";
  auto frames = BarToggleFrames(h);
  // One toggle draws the first bar, and each of the 18 moves from row 1 to row 19 adds two.
  ASSERT_EQ(frames.size(), 1u + 2 * 18);
  // Odd indices are the first toggle of each move, so every pair compares the starts of two
  // neighbouring moves.
  for (size_t i = 3; i < frames.size(); i += 2) EXPECT_EQ(frames[i] - frames[i - 2], 5u);
}

TEST(Contents, HeldUpStopsAtTheFirstEntry) {
  Harness h;
  h.Run(Join({{KeyDown(kDown), KeyUp(kDown, When::kFramesAfter, 22)},
              {KeyDown(kUp), KeyUp(kUp, When::kFramesAfter, 300)}}));
  EXPECT_EQ(BarRow(h), 1);
}

TEST(Contents, PointingMovesTheBarOneEntryPerPoll) {
  Harness h;
  // Rows start at y 108 and are 16 pixels tall, so this y is the middle of row 10.
  h.Run({PointerTo(300, 108 + 16 * 10 + 8)});
  EXPECT_EQ(BarRow(h), 10) << "down to the entry under the pointer";
  const auto frames = BarToggleFrames(h);
  // Every toggle after the first falls in the same frame, so the walk from row 1 to row 10 never
  // waits between steps.
  EXPECT_EQ(frames.back(), frames[1]) << "no pause when pointing";
  Harness up;
  // y 100 lies above the first text row.
  up.Run({PointerTo(300, 108 + 16 * 10 + 8), PointerTo(300, 100)});
  EXPECT_EQ(BarRow(up), 1) << "up to the page's first entry";
  Harness heading;
  heading.Run({PointerTo(300, 108 + 8)});  // over the heading row: nothing moves
  EXPECT_EQ(BarRow(heading), 1);
}

TEST(Contents, ClickFarFromTheBarOpensTheEntryAfterOneStep) {
  Harness h;
  h.Run({PointerTo(300, 108 + 16 * 10 + 8), Button(0, true, When::kWithPrevious),
         Button(0, false, When::kFramesAfter, 1)});
  // By the press, the bar has moved one entry, to row 2, so entry 2 opens instead of entry 10.
  EXPECT_EQ(ScreenLine(h, 8, 0), "Article 2 line 1");
}

TEST(Contents, PageTurnsSelectTheFirstEntryAndPlaceThePointer) {
  struct Case {
    const char* name;
    std::vector<ScriptEvent> script;
    std::string firstLine;
    int pointerX;
  };
  // The pointer rests below the text area, where pointing moves no bar.
  const ScriptEvent rest = PointerTo(320, 460);
  // A right turn leaves the pointer at x 590 and a left turn at x 50, with y kept at 460; the last
  // case shows that x 0 on the first page does not turn.
  const Case cases[] = {
      {"Right", Join({{rest}, Tap(kRight)}), "HEADING", 590},
      {"right edge", {PointerTo(639, 460)}, "HEADING", 590},
      {"Right then left edge", Join({Tap(kRight), {PointerTo(0, 460)}}), "HEADING", 50},
      {"Right then Left", Join({{rest}, Tap(kRight), Tap(kLeft)}), "HEADING", 50},
      {"Right with the pointer at x 0", Join({{PointerTo(0, 460)}, Tap(kRight)}), "HEADING", 590},
  };
  for (const Case& c : cases) {
    Harness h;
    h.Run(c.script);
    EXPECT_EQ(h.U().mouse.X(), c.pointerX) << c.name;
    EXPECT_EQ(h.U().mouse.Y(), 460) << c.name;
    EXPECT_EQ(BarRow(h), 1) << c.name;
  }
  Harness page2;
  page2.Run(Tap(kRight));
  // Page 1 shows the heading and entries 1 to 19, so page 2 begins with entry 20.
  EXPECT_EQ(ScreenLine(page2, 8, 1), " Entry 20");
  Harness back;
  back.Run(Join({Tap(kRight), Tap(kLeft)}));
  EXPECT_EQ(ScreenLine(back, 8, 1), " Entry 1");
}

TEST(Contents, NoTurnBeforeTheFirstOrAfterTheLastPage) {
  Harness h;
  h.Run(Join({Tap(kLeft), {PointerTo(0, 460)}}));
  // Only the first page's bar is drawn: neither Left nor the left edge redraws page 1.
  EXPECT_EQ(BarToggleFrames(h).size(), 1u) << "nothing redrawn";
  Harness last;
  last.Run(Join({Tap(kRight), Tap(kRight), {PointerTo(639, 460)}}));
  EXPECT_EQ(ScreenLine(last, 8, 1), " Entry 20");
  // One toggle for each page drawn: the second Right and the right edge add none.
  EXPECT_EQ(BarToggleFrames(last).size(), 2u);
}

TEST(Contents, EscLeavesAndShutsDown) {
  Harness h;
  const auto outcome = h.Run(Tap(kEsc));
  EXPECT_EQ(outcome.ending, Ending::kExited);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_FALSE(h.TheMachine().Screen().GraphicsMode());
  Harness right;
  // Pressing button 1 also exits with code 0.
  EXPECT_EQ(right.Run({Button(1, true)}).exitCode, 0);
}

TEST(Contents, WithoutAMouseTheKeyboardDoesEverything) {
  Harness h(testing_support::DefaultIssue(), Quiet(false));
  const auto outcome = h.Run(Join({Tap(kDown), Tap(kDown), Tap(kEnter), Tap(kEnter), Tap(kEsc)}));
  EXPECT_EQ(outcome.exitCode, 0);
  // The only mouse trace event is the reset, so nothing polls a mouse while the keys open, leave
  // and exit.
  EXPECT_EQ(h.Events(TraceKind::kMouse).size(), 1u) << "the reset only";
}

TEST(Contents, PagesWithoutEntriesShowNoBarAndOpenNothing) {
  IssueData issue = testing_support::DefaultIssue();
  // Twenty heading lines fill the first page, so all 31 entries fall on later pages and the count
  // check still passes.
  std::vector<std::string> lines(20, "HEADING ONLY");
  for (int e = 1; e <= 31; ++e) lines.push_back(" Entry " + std::to_string(e));
  testing_support::SetBlock(issue, 0, testing_support::Lines(lines));
  Harness h(issue, Quiet());
  h.Run(Tap(kEnter));
  // -1 means that no bar is drawn on a page with no entries.
  EXPECT_EQ(BarRow(h), -1);
  EXPECT_EQ(ScreenLine(h, 8, 0), "HEADING ONLY");
}

}  // namespace
