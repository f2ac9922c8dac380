/*
 * Cuts an article's text block into screen pages and runs the viewer over them. CutArticlePages
 * walks the block with ScanLine, starting a page after 40 lines or after a page-break line.
 * CutArticle puts that cut into articlePageStart and articlePageCount, which ShowArticlePage reads
 * for each page's start and the indicator. ShowArticle cuts again only when the entry changes,
 * draws the page, waits for input that acts, then applies page turns and article steps.
 */
#include "reader/article_viewer.h"

#include "input/input_poll.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "reader/pointer_places.h"
#include "reader/shown_place.h"
#include "reader/text_block.h"
#include "screen/furniture.h"
#include "screen/palette.h"

std::array<uint32_t, kArticlePageSlots + 1> articlePageStart{};
uint16_t articlePageCount = 0;

namespace {

// Fading out clears the text area, so the page is drawn unseen and then faded in. Lines fill the
// left column's 20 rows, then the right column's; a page-break line ends both, leaving later rows
// blank.
void ShowArticlePage(TextBlock block, uint16_t page) {
  if (mousePresent) HideMouse();
  FadeTextColour(TextFade::kOut);
  DrawPageIndicator(page, articlePageCount);
  uint32_t pos = articlePageStart[page];
  bool pageEnded = false;
  for (uint16_t x : {kLeftColumnX, kRightColumnX}) {
    for (uint16_t row = 0; row < kGridRows && pos < block.size && !pageEnded; ++row) {
      pos = DrawLine(block, pos, x, row);
      pageEnded = IsPageBreak(block, pos);
    }
  }
  FadeTextColour(TextFade::kIn);
  if (mousePresent) ShowMouse();
}

}  // namespace

ArticleCut CutArticlePages(TextBlock block) {
  ArticleCut cut;
  uint32_t pos = 0;
  uint16_t k = 1;
  cut.pageStart[1] = 0;
  while (true) {
    int n = 0;
    while (true) {
      pos = ScanLine(block, pos).next;
      ++n;
      // The break test comes before the 40-line test, so a break line right after a full page is
      // still skipped over.
      if (IsPageBreak(block, pos)) {
        pos += 3;
        break;
      }
      if (n >= kLinesPerArticlePage || pos >= block.size) break;
    }
    if (pos >= block.size || k == kArticlePageSlots) break;
    ++k;
    cut.pageStart[k] = pos;
  }
  cut.pageCount = k;
  return cut;
}

void CutArticle(TextBlock block) {
  const ArticleCut cut = CutArticlePages(block);
  articlePageStart = cut.pageStart;
  articlePageCount = cut.pageCount;
}

void ShowArticle(uint16_t& entry) {
  if (entry < kFirstArticle || entry > kLastArticle) return;
  bool entering = true;
  uint16_t page = 1;
  while (true) {
    const TextBlock block = BlockOf(entry);
    if (entering) {
      CutArticle(block);
      page = 1;
      entering = false;
    }
    shownPlace = {entry, page, 0};
    ShowArticlePage(block, page);

    InputPoll poll;
    // code, x, y and buttons are references into poll, so each PollInput result updates them.
    const uint8_t& code = poll.code;
    auto& [x, y, buttons] = poll.mouse;
    while (true) {
      poll = PollInput();
      if (code == kScanEsc || code == kScanEnter || (code == kScanLeft && page > 1) ||
          (code == kScanRight && page < articlePageCount) || (x == kLeftEdge && page > 1) ||
          (x == kRightEdge && page < articlePageCount) || (buttons & kLeftButton) ||
          (code == kScanUp && entry > kFirstArticle) ||
          (code == kScanDown && entry < kLastArticle)) {
        break;
      }
    }

    if ((code == kScanLeft || x == kLeftEdge) && page > 1) {
      --page;
      // Moves the pointer clear of the edge so the next poll does not find it there and turn
      // again.
      if (mousePresent) SetMousePosition(kBackX, y);
      x = 320;  // the pointer has left the edge
    }
    // With the pointer at the left edge and Right down, both turns apply and cancel out.
    if ((code == kScanRight || x == kRightEdge) && page < articlePageCount) {
      ++page;
      if (mousePresent) SetMousePosition(kForwardX, y);
    }
    bool stepped = false;
    if (code == kScanUp && entry > kFirstArticle) {
      --entry;
      stepped = true;
    } else if (code == kScanDown && entry < kLastArticle) {
      ++entry;
      stepped = true;
    }
    if (code == kScanEsc || code == kScanEnter || (buttons & kLeftButton)) return;
    entering = stepped;
  }
}
