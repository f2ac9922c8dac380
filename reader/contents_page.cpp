/*
 * Cuts the contents block into 20-line pages and runs the main loop over them. CutContentsPages
 * records each entry's line and each page's entry range, CutContents puts them in the shared
 * tables, and ShowContents checks for 31 entries before drawing. Inside a page's poll loop the bar
 * moves in place without a redraw; keys, edges and buttons that open, turn or leave break out,
 * after which the page is redrawn or the loop returns.
 */
#include "reader/contents_page.h"

#include <string>

#include "input/input_poll.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/run_time.h"
#include "reader/article_viewer.h"
#include "reader/pointer_places.h"
#include "reader/shown_place.h"
#include "reader/text_block.h"
#include "screen/furniture.h"
#include "screen/glyphs.h"
#include "screen/palette.h"
#include "screen/vga.h"

std::array<uint16_t, kEntrySlots + 1> entryLine{};
std::array<ContentsPageRecord, kContentsPageSlots + 1> contentsPages{};
uint16_t contentsPageCount = 0;

namespace {

// Pointing above or below the bar moves it only inside these pixel rows.
constexpr uint16_t kPointerTop = 100, kPointerBottom = 439;
constexpr int kBarPauseFrames = 5;
constexpr int kEntryCountExitCode = 1;

// The top pixel row of the grid row that holds an entry.
uint16_t BarRow(uint16_t entry) {
  return static_cast<uint16_t>(kGridTop + kGlyphHeight * (entryLine[entry] % kGridRows));
}

// Every reachable page with entries has the selection on it; a page without any has not.
bool SelectionOnPage(uint16_t page, uint16_t selected) {
  return selected >= contentsPages[page].firstEntry && selected <= contentsPages[page].lastEntry &&
         selected >= 1 && selected <= kRequiredEntries;
}

// Prints the count, as in "ERROR: Too few articles, 29", and halts with exit code 1.
void CheckEntryCount(uint32_t entries) {
  if (entries == kRequiredEntries) return;
  const char* words =
      entries > kRequiredEntries ? "ERROR: Too many articles, " : "ERROR: Too few articles, ";
  platform::WriteLine(words + std::to_string(entries));
  platform::Halt(kEntryCountExitCode);
}

// The fade-out wipes the old bar with the text; the bar is toggled only after the new lines are
// drawn, since toggling inverts whatever plane 0 holds.
void ShowContentsPage(TextBlock block, uint16_t page, uint16_t selected) {
  shownPlace = {0, page, selected};
  if (mousePresent) HideMouse();
  FadeTextColour(TextFade::kOut);
  DrawPageIndicator(page, contentsPageCount);
  uint32_t pos = contentsPages[page].start;
  for (uint16_t row = 0; row < kGridRows && pos < block.size; ++row) {
    pos = DrawLine(block, pos, kLeftColumnX, row);
  }
  FadeTextColour(TextFade::kIn);
  if (SelectionOnPage(page, selected)) ToggleHighlightBar(BarRow(selected));
  if (mousePresent) ShowMouse();
}

// Moves the bar by one entry, removing it from the old line first.
void MoveBar(uint16_t& selected, int step, uint8_t code, uint8_t key, uint16_t x, uint16_t y) {
  if (code == key) {
    // Key moves wait five retrace ends, pacing a held key; pointer moves are not paused.
    for (int frame = 0; frame < kBarPauseFrames; ++frame) WaitRetraceEnd();
  }
  if (mousePresent) HideMouse();
  ToggleHighlightBar(BarRow(selected));
  selected = static_cast<uint16_t>(selected + step);
  shownPlace.selected = selected;
  ToggleHighlightBar(BarRow(selected));
  // After a key move the pointer, if inside the band, is put mid-bar, where neither pointer test
  // in ShowContents fires, so the next poll does not pull the bar back.
  if (mousePresent && code == key && y >= kPointerTop && y <= kPointerBottom) {
    SetMousePosition(x, static_cast<uint16_t>(BarRow(selected) + 8));
  }
  if (mousePresent) ShowMouse();
}

}  // namespace

ContentsCut CutContentsPages(TextBlock block) {
  ContentsCut cut;
  uint32_t pos = 0;
  uint32_t line = 0;
  uint32_t entry = 1;
  uint32_t p = 1;
  while (true) {
    ContentsPageRecord record{static_cast<uint16_t>(entry), 0, pos};
    while (true) {
      if (IsContentsEntry(block, pos)) {
        if (entry <= kEntrySlots) cut.entryLine[entry] = static_cast<uint16_t>(line);
        ++entry;
      }
      pos = ScanLine(block, pos).next;
      ++line;
      // line counts over the whole block, so a page ends at every 20th line, matching the page
      // ShowContents computes from entryLine.
      if (line % kGridRows == 0 || pos >= block.size) break;
    }
    record.lastEntry = static_cast<uint16_t>(entry - 1);
    if (p <= kContentsPageSlots) cut.pages[p] = record;
    ++p;
    if (pos >= block.size) break;
  }
  cut.pageCount = static_cast<uint16_t>(p - 1 > kContentsPageSlots ? kContentsPageSlots : p - 1);
  cut.entries = entry - 1;
  return cut;
}

uint32_t CutContents(TextBlock block) {
  const ContentsCut cut = CutContentsPages(block);
  entryLine = cut.entryLine;
  contentsPages = cut.pages;
  contentsPageCount = cut.pageCount;
  return cut.entries;
}

void ShowContents() {
  const TextBlock block = BlockOf(0);
  CheckEntryCount(CutContents(block));

  uint16_t page = 1;
  uint16_t selected = 1;
  while (true) {
    ShowContentsPage(block, page, selected);

    InputPoll poll;
    uint8_t& code = poll.code;
    auto& [x, y, buttons] = poll.mouse;
    while (true) {
      poll = PollInput();

      const ContentsPageRecord& shown = contentsPages[page];
      // The pointer moves the bar up when between kPointerTop and the bottom of the previous
      // entry's row, down when between the next entry's row and kPointerBottom; the bar never
      // leaves the page's entries.
      if (selected > shown.firstEntry &&
          (code == kScanUp ||
           (mousePresent && y >= kPointerTop && y <= BarRow(selected - 1) + kGlyphHeight - 1))) {
        MoveBar(selected, -1, code, kScanUp, x, y);
      } else if (selected < shown.lastEntry &&
                 (code == kScanDown ||
                  (mousePresent && y >= BarRow(selected + 1) && y <= kPointerBottom))) {
        MoveBar(selected, +1, code, kScanDown, x, y);
      }

      if (code == kScanEsc || (code == kScanLeft && page > 1) ||
          (code == kScanRight && page < contentsPageCount) || code == kScanEnter ||
          (x == kLeftEdge && page > 1) || (x == kRightEdge && page < contentsPageCount) ||
          (buttons & kLeftButton) || (buttons & kRightButton)) {
        break;
      }
    }

    if (mousePresent) HideMouse();
    if ((code == kScanEnter || (buttons & kLeftButton)) && SelectionOnPage(page, selected)) {
      // A click opens the entry the bar has reached: the bar moves one entry per poll.
      ShowArticle(selected);
      page = static_cast<uint16_t>(entryLine[selected] / kGridRows + 1);
      // Clears the stale buttons so the button test below sees nothing of the click, and puts the
      // pointer back one pixel inside any edge so it does not turn a page at the next poll.
      buttons = 0;
      if (x == kLeftEdge) x = kLeftEdge + 1;
      if (x == kRightEdge) x = kRightEdge - 1;
      if (mousePresent) SetMousePosition(x, y);
    } else if ((code == kScanLeft || x == kLeftEdge) && page > 1) {
      if (mousePresent) SetMousePosition(kBackX, y);
      --page;
      // On a page without entries this value fails SelectionOnPage, so no bar is drawn.
      selected = contentsPages[page].firstEntry;
    } else if ((code == kScanRight || x == kRightEdge) && page < contentsPageCount) {
      ++page;
      if (mousePresent) SetMousePosition(kForwardX, y);
      selected = contentsPages[page].firstEntry;
    }
    if (code == kScanEsc || (buttons & kRightButton)) return;
  }
}
