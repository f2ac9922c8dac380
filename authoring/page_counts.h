#pragma once
// A block's pages as the reader cuts them (CutArticlePages, CutContentsPages), never from its
// program-wide tables.
#include <string>

#include "reader/text_block.h"

namespace authoring {

// A block's bytes as the reader's cut reads them.
TextBlock BlockView(const std::string& bytes);

// Screen pages of an article block.
int ArticlePages(const std::string& bytes);
// Entries and contents pages of a contents block.
int ContentsEntries(const std::string& bytes);
int ContentsPages(const std::string& bytes);

}  // namespace authoring
