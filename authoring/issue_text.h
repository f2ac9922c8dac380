#pragma once
// An issue's texts as authors write them (UTF-8, one line per line, "[page]" for a page break)
// and as the reader reads them (code page 437, CR LF, the page-break line 1 CR LF).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace authoring {

// One clear line: which file, which block, which line, and what is wrong.
struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kPageBreakWord = "[page]";

struct EncodedText {
  std::string bytes;                  // code page 437 with CR LF
  std::vector<std::string> warnings;  // lines that run too wide
};

// `source` names the text in messages; `block` is 0 for the contents, 1..31 for articles.
EncodedText EncodeText(const std::string& utf8, const std::string& source, int block);
// Reflows plain paragraphs (runs of lines that are not empty, not page breaks, don't begin with
// a space and hold no box-drawing or block characters) to lines of at most `width` characters.
// Everything else is taken as laid out by hand and may run wider: tables, pictures, code.
std::string Reflow(const std::string& utf8, size_t width);
// The width pack's --wrap flows paragraphs to: a column is 39 cells, and one is left blank on
// its outer side, so the left column keeps clear of the right one and the right column of the
// screen's edge.
inline constexpr size_t kWrapColumns = 38;

// Pads a block to `slot` bytes with trailing spaces that show nothing: article lines stay within
// their column (39 characters in the right column, 79 in the left), contents lines within 79.
std::string PadBlock(const std::string& bytes, int block, uint16_t slot, const std::string& source);
// A block back to UTF-8 text that EncodeText turns into the same bytes.
std::string DecodeText(const std::string& bytes, int block);

// Screen pages of an article block, as the reader cuts them.
int ArticlePages(const std::string& bytes);
// Entries and contents pages of a contents block.
int ContentsEntries(const std::string& bytes);
int ContentsPages(const std::string& bytes);

}  // namespace authoring
