#include "frontends/web/screen_place.h"

#include <array>
#include <cstdlib>

#include "platform/code_page_437.h"
#include "platform/font_rom.h"
#include "reader/article_viewer.h"
#include "reader/contents_page.h"
#include "reader/text_block.h"
#include "screen/glyphs.h"

namespace frontend {

namespace {

constexpr int kColumns = platform::kBytesPerRow;
constexpr uint8_t kFirstCharacter = 32;

bool BlocksLoaded() {
  for (const uint8_t* block : textBlocks) {
    if (!block) return false;
  }
  return true;
}

// The character codes an article page leaves in the text grid, as the viewer draws it: the
// left column, then the right one over anything that ran across; 0 where nothing is drawn.
using Grid = std::array<std::array<uint8_t, kColumns>, kGridRows>;
Grid LayOutPage(TextBlock block, uint32_t pos) {
  Grid grid{};
  bool pageEnded = false;
  for (int x : {kLeftColumnX, kRightColumnX}) {
    for (int row = 0; row < kGridRows && pos < block.size && !pageEnded; ++row) {
      const LineScan line = ScanLine(block, pos);
      for (uint32_t e = pos, column = x / 8; e < line.end && column < kColumns; ++e, ++column)
        grid[row][column] = block.bytes[e];
      pos = line.next;
      pageEnded = IsPageBreak(block, pos);
    }
  }
  return grid;
}

bool ScreenShows(const platform::VgaMemory& memory, const Grid& grid) {
  static constexpr std::array<uint8_t, kGlyphHeight> kBlank{};
  for (int row = 0; row < kGridRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const uint8_t c = grid[row][column];
      const auto& glyph = c >= kFirstCharacter ? platform::kFontRom[c] : kBlank;
      for (int k = 0; k < kGlyphHeight; ++k) {
        const int offset = (kGridTop + row * kGlyphHeight + k) * kColumns + column;
        if (memory.planes[0][offset] != glyph[k]) return false;
      }
    }
  }
  return true;
}

}  // namespace

void ForgetTextBlocks() {
  textBlocks.fill(nullptr);
}

int ArticleOnScreen(const platform::ScreenView& screen, int near) {
  if (!screen.GraphicsMode() || !BlocksLoaded()) return 0;
  int found = 0;
  for (int article = kFirstArticle; article <= kLastArticle; ++article) {
    if (found && std::abs(article - near) >= std::abs(found - near)) break;
    const TextBlock block = BlockOf(article);
    const ArticleCut cut = CutArticlePages(block);
    for (int page = 1; page <= cut.pageCount; ++page) {
      if (ScreenShows(screen.Memory(), LayOutPage(block, cut.pageStart[page]))) {
        found = article;
        break;
      }
    }
  }
  return found;
}

std::string ArticleTitle(int article) {
  if (article < kFirstArticle || article > kLastArticle || !BlocksLoaded()) return {};
  const TextBlock block = BlockOf(article);
  for (uint32_t pos = 0; pos < block.size;) {
    const LineScan line = ScanLine(block, pos);
    uint32_t first = pos, end = line.end;
    while (first < end && block.bytes[first] == ' ') ++first;
    while (end > first && block.bytes[end - 1] == ' ') --end;
    if (first < end) {
      std::string title;
      for (uint32_t e = first; e < end; ++e) AppendUtf8(title, kCodePage437[block.bytes[e]]);
      return title;
    }
    pos = line.next;
  }
  return {};
}

std::string ContentsPageEntries() {
  if (!BlocksLoaded()) return {};
  const ContentsCut cut = CutContentsPages(BlockOf(0));
  std::string entries;
  for (int page = 1; page <= cut.pageCount && page <= kContentsPageSlots; ++page) {
    const ContentsPageRecord& record = cut.pages[page];
    const bool any = record.lastEntry >= record.firstEntry;
    if (!entries.empty()) entries += ' ';
    entries += std::to_string(any ? record.firstEntry : 0) + '-' +
               std::to_string(any ? record.lastEntry : 0);
  }
  return entries;
}

}  // namespace frontend
