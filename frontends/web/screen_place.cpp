/*
 * Builds a Place from the reader's shownPlace and its tables. An article number in range brings
 * the article's page count and title; any other nonzero page brings the contents page count, the
 * selection and each contents page's entry range.
 */
#include "frontends/web/screen_place.h"

#include "platform/code_page_437.h"
#include "reader/article_viewer.h"
#include "reader/contents_page.h"
#include "reader/shown_place.h"
#include "reader/text_block.h"

namespace frontend {

namespace {

// The article's first line that is not blank, without its outer spaces.
std::string ArticleTitle(int article) {
  const TextBlock block = BlockOf(article);
  // An article without a block gets an empty title.
  if (!block.bytes) return {};
  for (uint32_t pos = 0; pos < block.size;) {
    const LineScan line = ScanLine(block, pos);
    // Spaces are trimmed from both ends; a line that is left empty moves on to line.next.
    uint32_t first = pos, end = line.end;
    while (first < end && block.bytes[first] == ' ') ++first;
    while (end > first && block.bytes[end - 1] == ' ') --end;
    if (first < end) {
      std::string title;
      // Each code page 437 byte becomes UTF-8.
      for (uint32_t e = first; e < end; ++e) AppendUtf8(title, kCodePage437[block.bytes[e]]);
      return title;
    }
    pos = line.next;
  }
  return {};
}

}  // namespace

Place PlaceShown(bool textShown) {
  Place place;
  if (!textShown || shownPlace.page == 0) return place;
  place.page = shownPlace.page;
  if (shownPlace.article >= kFirstArticle && shownPlace.article <= kLastArticle) {
    place.article = shownPlace.article;
    place.pages = articlePageCount;
    place.title = ArticleTitle(place.article);
    return place;
  }
  place.pages = contentsPageCount;
  place.selected = shownPlace.selected;
  // Pages past kContentsPageSlots are left out; lastEntry below firstEntry means the page has no
  // entries, which is sent as (0, 0).
  for (int page = 1; page <= contentsPageCount && page <= kContentsPageSlots; ++page) {
    const ContentsPageRecord& record = contentsPages[page];
    const bool any = record.lastEntry >= record.firstEntry;
    place.entries.emplace_back(any ? record.firstEntry : 0, any ? record.lastEntry : 0);
  }
  return place;
}

}  // namespace frontend
