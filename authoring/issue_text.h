#pragma once
// An issue's texts as authors write them (UTF-8, one line per line, "[page]" for a page break)
// and as the reader reads them (code page 437, CR LF, the page-break line 1 CR LF).
//
// A line that holds exactly "[page]" or a form feed as text, not as a break, is written with a
// backslash in front; a line of backslashes before either gets one more, and pack takes one off.
// A byte below 32 inside a line is written as its control picture (U+2400 + the byte); a tab an
// author types becomes spaces to the next multiple of 8 columns, and any other raw control
// character is an error, as the reader would end the line there and lose the byte after it.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_io.h"

namespace authoring {

// One clear line: which file, what is wrong. The one error type of the authoring side: it
// carries the path, what was being done and the reason (files::FileError).
using ToolError = files::FileError;

inline constexpr const char* kPageBreakWord = "[page]";

enum class Severity { kWarning, kError };

// A problem at a place in a text: line and column count from 1, columns in characters.
struct TextProblem {
  Severity severity;
  size_t line, column;
  std::string message;
};

// However many faults a text holds, the first this many are listed and the rest only counted,
// so memory follows the text's size, not the number of its faults.
inline constexpr size_t kMostProblemsListed = 100;

struct EncodedText {
  std::string bytes;  // code page 437 with CR LF
  std::vector<TextProblem> problems;  // the first kMostProblemsListed
  size_t unlistedErrors = 0, unlistedWarnings = 0;  // the rest, counted
  size_t tabLine = 0;  // the first line whose tabs became spaces, 0 when none did
  bool HasErrors() const;
  void Add(TextProblem problem);
};

struct TextOptions {
  bool ascii = false;  // write “ ” ‘ ’ — – … as " ' -- - ...
};

// Every problem of the text is found, not just the first; bytes stand for the characters that
// could be encoded. A UTF-8 byte-order mark at the start is dropped. Only the shortest form of
// each character is valid UTF-8; messages show invalid bytes escaped (\xC0\xAF), never raw. `block` is 0 for the
// contents, 1..31 for articles.
EncodedText EncodeText(std::string_view utf8, int block, TextOptions options = {});
// A block back to UTF-8 text that EncodeText turns into the same bytes, for any bytes.
std::string DecodeText(const std::string& bytes, int block);
// A block's text without the padding pack adds: the spaces at each line's end.
std::string WithoutPadding(const std::string& text);
// "SOURCE:LINE:COLUMN: error: MESSAGE", the form compilers use.
std::string Describe(const std::string& source, const TextProblem& problem);

// Reflows plain paragraphs (runs of lines that are not empty, not page breaks, don't begin with
// a space and hold no box-drawing or block characters) to lines of at most `width` characters.
// Everything else is taken as laid out by hand and may run wider: tables, pictures, code.
std::string Reflow(const std::string& utf8, size_t width);
// The columns an article line may fill: a column is 39 cells, and one is left blank on its
// outer side, so the left column keeps clear of the right one and the right column of the
// screen's edge. pack --wrap flows paragraphs to it, and check warns past it.
inline constexpr size_t kLineColumns = 38;
inline constexpr size_t kWrapColumns = kLineColumns;
// A tab in a text moves to the next multiple of this many columns, with spaces.
inline constexpr size_t kTabColumns = 8;

// Pads a block to `slot` bytes with trailing spaces that show nothing: article lines stay within
// their column (39 characters in the right column, 79 in the left), contents lines within 79;
// what they can't take goes at the end of the last line, past the screen's right edge. Throws
// ToolError naming `source` when the block is longer than its slot or no line can take spaces.
std::string PadBlock(const std::string& bytes, int block, uint16_t slot, const std::string& source);

// Screen pages of an article block, as the reader cuts them.
int ArticlePages(const std::string& bytes);
// Entries and contents pages of a contents block.
int ContentsEntries(const std::string& bytes);
int ContentsPages(const std::string& bytes);

// "1 warning", "2 warnings".
std::string Count(size_t n, const std::string& singular, const std::string& plural = {});

}  // namespace authoring
