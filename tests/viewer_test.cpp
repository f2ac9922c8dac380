// The article viewer: pages, neighbouring articles, and the way back to the contents.
#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace {

using frontend::Button;
using frontend::KeyDown;
using frontend::KeyUp;
using frontend::PointerTo;
using frontend::ScriptEvent;
using frontend::Tap;
using platform::TraceKind;
using testing_support::BarRow;
using testing_support::Harness;
using testing_support::Join;
using testing_support::kDown;
using testing_support::kEnter;
using testing_support::kLeft;
using testing_support::kRight;
using testing_support::kUp;
using testing_support::Quiet;
using testing_support::ScreenLine;
using When = ScriptEvent::When;

int IndicatorDraws(const Harness& h) {
  int draws = 0;
  for (const auto& e : h.Events(TraceKind::kPortOutWord)) draws += e.a == 0x3C4 && e.b == 0x0F02;
  return draws;
}

TEST(Viewer, OnePageArticleIgnoresTurns) {
  Harness h;
  h.Run(Join({Tap(kEnter), Tap(kRight), Tap(kLeft), {PointerTo(639, 300)}, {PointerTo(0, 300)}}));
  EXPECT_EQ(ScreenLine(h, 8, 0), "Article 1 line 1");
  EXPECT_EQ(IndicatorDraws(h), 2) << "the contents page and the article's page 1 only";
  // Page 1 of 1: caps at byte columns 2 and 77.
  EXPECT_EQ(h.Pixel(16, 88), 6);
  EXPECT_EQ(h.Pixel(623, 88), 6);
}

TEST(Viewer, FortyOneLinesMakeTwoPages) {
  IssueData issue = testing_support::DefaultIssue();
  testing_support::SetBlock(issue, 1, testing_support::ArticleText(1, 41));
  Harness h(issue, Quiet());
  h.Run(Join({Tap(kEnter), Tap(kRight)}));
  EXPECT_EQ(ScreenLine(h, 8, 0), "Article 1 line 41");
  EXPECT_EQ(ScreenLine(h, 8, 1), "");
  EXPECT_EQ(ScreenLine(h, 328, 0), "");
  Harness first(issue, Quiet());
  first.Run(Tap(kEnter));
  EXPECT_EQ(ScreenLine(first, 328, 0), "Article 1 line 21");
  EXPECT_EQ(ScreenLine(first, 328, 19), "Article 1 line 40");
}

TEST(Viewer, MarkerAfterLineFive) {
  IssueData issue = testing_support::DefaultIssue();
  std::string text = testing_support::ArticleText(1, 5) + "\x01\r\n" + "Next page\r\n";
  testing_support::SetBlock(issue, 1, text);
  Harness h(issue, Quiet());
  h.Run(Tap(kEnter));
  EXPECT_EQ(ScreenLine(h, 8, 4), "Article 1 line 5");
  EXPECT_EQ(ScreenLine(h, 8, 5), "");
  EXPECT_EQ(ScreenLine(h, 328, 0), "");
  Harness next(issue, Quiet());
  next.Run(Join({Tap(kEnter), Tap(kRight)}));
  EXPECT_EQ(ScreenLine(next, 8, 0), "Next page");
}

TEST(Viewer, UpAndDownStepThroughArticlesWithinOneToThirtyOne) {
  Harness h;
  h.Run(Join({Tap(kEnter), Tap(kUp)}));
  EXPECT_EQ(IndicatorDraws(h), 2) << "Up on article 1 does nothing";
  Harness down;
  down.Run(Join({Tap(kEnter), Tap(kDown), Tap(kDown)}));
  EXPECT_EQ(ScreenLine(down, 8, 0), "Article 3 line 1");
  // Down on article 31: from page 2 of the contents, entry 31 is the last.
  Harness last;
  last.Run(Join({Tap(kRight),
                 {KeyDown(kDown)},
                 {KeyUp(kDown, When::kFramesAfter, 200)},
                 Tap(kEnter),
                 Tap(kDown)}));
  EXPECT_EQ(ScreenLine(last, 8, 0), "Article 31 line 1");
  EXPECT_EQ(IndicatorDraws(last), 3) << "two contents pages and article 31; Down did nothing";
}

TEST(Viewer, ReturnShowsTheContentsPageOfTheLastArticle) {
  Harness h;
  // Down to entry 19, the last of page 1; open it, step to 20, go back.
  h.Run(Join({{KeyDown(kDown), KeyUp(kDown, When::kFramesAfter, 200)},
              Tap(kEnter),
              Tap(kDown),
              Tap(kEnter)}));
  EXPECT_EQ(ScreenLine(h, 8, 1), " Entry 20");
  EXPECT_EQ(BarRow(h), 1);
}

TEST(Viewer, StepWithTheLeftButtonReturnsWithoutShowingIt) {
  Harness h;
  h.Run(Join({{KeyDown(kDown), KeyUp(kDown, When::kFramesAfter, 200)},
              Tap(kEnter),
              {KeyDown(kDown), Button(0, true, When::kWithPrevious),
               KeyUp(kDown, When::kFramesAfter, 1), Button(0, false, When::kWithPrevious)}}));
  // Article 20 was never shown: the contents page of entry 20 came straight back, and the
  // released button opened nothing more.
  EXPECT_EQ(ScreenLine(h, 8, 1), " Entry 20");
  EXPECT_EQ(BarRow(h), 1);
}

TEST(Viewer, EnterHeldAcrossTheReturnAlternatesTheViews) {
  Harness h;
  h.Run({KeyDown(kEnter), KeyUp(kEnter, When::kFramesAfter, 200)});
  // Each view's page takes two text fades of 11 frames: about 9 pages in 200 frames.
  EXPECT_GE(IndicatorDraws(h), 8);
}

TEST(Viewer, PointerAtTheEdgeTurnsOnePage) {
  IssueData issue = testing_support::DefaultIssue();
  testing_support::SetBlock(issue, 1, testing_support::ArticleText(1, 120));
  Harness h(issue, Quiet());
  h.Run(Join({Tap(kEnter), {PointerTo(639, 250)}}));
  EXPECT_EQ(ScreenLine(h, 8, 0), "Article 1 line 41");
  EXPECT_EQ(h.U().mouse.X(), 590);
  // At the left edge with Right down, on page 2: back and forward in one poll.
  Harness both(issue, Quiet());
  both.Run(Join({Tap(kEnter),
                 Tap(kRight),
                 {PointerTo(0, 250), KeyDown(kRight, When::kWithPrevious),
                  KeyUp(kRight, When::kFramesAfter, 1)}}));
  EXPECT_EQ(ScreenLine(both, 8, 0), "Article 1 line 41");
  EXPECT_EQ(both.U().mouse.X(), 590);
  EXPECT_EQ(both.U().mouse.Y(), 250);
}

}  // namespace
