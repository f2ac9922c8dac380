// Text blocks of any bytes and any length up to 65,535: the cutting passes and the drawing of a
// page stay inside the block (positions at most size + 2), inside their tables, and inside the
// planes.
#include <cstddef>
#include <cstdint>

#include "reader/article_viewer.h"
#include "reader/contents_page.h"
#include "reader/text_block.h"
#include "screen/glyphs.h"
#include "screen/vga.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65535) return 0;
  static fuzz::QuietMachine quiet;
  static bool captured = [] {
    SetVideoMode(kMode640x480x16);
    CaptureGlyphs();
    return true;
  }();
  (void)captured;
  const TextBlock block{data, static_cast<uint16_t>(size)};

  const uint32_t entries = CutContents(block);
  fuzz::Require(contentsPageCount >= 1 && contentsPageCount <= kContentsPageSlots,
                "contents pages outside their table");
  fuzz::Require(entries <= size / 2 + 1, "more entries than lines");
  for (uint16_t p = 1; p <= contentsPageCount; ++p) {
    fuzz::Require(contentsPages[p].start <= size + 2, "a contents page starts past the block");
  }

  CutArticle(block);
  fuzz::Require(articlePageCount >= 1 && articlePageCount <= kArticlePageSlots,
                "article pages outside their table");
  // Every page drawn as the viewer draws it.
  for (uint16_t page = 1; page <= articlePageCount; ++page) {
    uint32_t pos = articlePageStart[page];
    fuzz::Require(pos <= size + 2, "an article page starts past the block");
    bool ended = false;
    for (uint16_t x : {kLeftColumnX, kRightColumnX}) {
      for (uint16_t row = 0; row < kGridRows && pos < block.size && !ended; ++row) {
        pos = DrawLine(block, pos, x, row);
        fuzz::Require(pos <= size + 2, "a line ends past the block");
        ended = IsPageBreak(block, pos);
      }
    }
  }
  fuzz::Require(quiet.TheMachine().OffscreenWrites() == 0, "a glyph landed outside the planes");
  return 0;
}
