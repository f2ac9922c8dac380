#pragma once
// The contents page: the contents block in pages of 20 lines, a highlight bar on the selected
// entry, and the program's main loop.
#include <array>
#include <cstdint>

#include "container/container.h"

inline constexpr int kEntrySlots = 500;
inline constexpr int kContentsPageSlots = 200;
inline constexpr uint16_t kRequiredEntries = 31;

struct ContentsPageRecord {
  uint16_t firstEntry = 0;  // the first entry on the page (or the next one found, if none)
  uint16_t lastEntry = 0;   // the last entry on the page (firstEntry - 1 when none)
  uint32_t start = 0;       // where the page's first line starts
};

// Slot e (1..500): the line number of entry e, counted over the whole block.
extern std::array<uint16_t, kEntrySlots + 1> entryLine;
// Slot p (1..200): page p.
extern std::array<ContentsPageRecord, kContentsPageSlots + 1> contentsPages;
extern uint16_t contentsPageCount;

// The contents cut into pages of 20 lines: where each entry's line is, the pages, and the
// number of entries found. Entries and pages beyond the tables are counted but not recorded.
struct ContentsCut {
  std::array<uint16_t, kEntrySlots + 1> entryLine{};
  std::array<ContentsPageRecord, kContentsPageSlots + 1> pages{};
  uint16_t pageCount = 0;
  uint32_t entries = 0;
};
// The cut itself, touching nothing else: the contents page and the tools both take it from here.
ContentsCut CutContentsPages(TextBlock block);
// The cut into entryLine, contentsPages and contentsPageCount; returns the entries found.
uint32_t CutContents(TextBlock block);
// The main loop; returns when the user leaves with Esc or the right button. Ends the program
// when the contents do not hold exactly 31 entries.
void ShowContents();
