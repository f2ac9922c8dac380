#pragma once
// An issue's texts as the reader shows them, in Unicode: the lines of a block as the reader cuts
// them (code page 437 mapped, the padding's trailing spaces dropped), page breaks marked, the
// contents' entries (the articles' titles) picked out.
#include <array>
#include <string>
#include <vector>

#include "container/layout.h"

namespace shelf {

struct ShownLine {
  std::string text;  // UTF-8
  bool pageBreak = false;
  bool entry = false;  // a contents line that begins with a space
};

// The lines of text block n (0 the contents, 1..31 the articles); empty lines at the end dropped.
std::vector<ShownLine> ShownLines(const std::string& block, int n);

// The 31 entries of a contents block, each as a title: trimmed, a dot leader between a title and
// its kind read as " — ". Missing entries are empty.
std::array<std::string, kBlockCount - 1> ArticleTitles(const std::vector<ShownLine>& contents);

// An issue's own name, its masthead: the contents page's first line that holds more than
// spaces, trimmed; empty when there is none.
std::string Masthead(const std::vector<ShownLine>& contents);

}  // namespace shelf
