/*
 * Counts a block's pages and entries by running the reader's own cutting functions over the bytes.
 */
#include "authoring/page_counts.h"

#include <cstdint>

#include "reader/article_viewer.h"
#include "reader/contents_page.h"

namespace authoring {

TextBlock BlockView(const std::string& bytes) {
  // The view points into `bytes` and holds only while the string is unchanged. The length is taken
  // as 16 bits.
  return {reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size())};
}

int ArticlePages(const std::string& bytes) {
  return CutArticlePages(BlockView(bytes)).pageCount;
}

int ContentsEntries(const std::string& bytes) {
  return static_cast<int>(CutContentsPages(BlockView(bytes)).entries);
}

int ContentsPages(const std::string& bytes) {
  return CutContentsPages(BlockView(bytes)).pageCount;
}

}  // namespace authoring
