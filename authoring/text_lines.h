#pragma once
// The lines of an issue's texts as authors write them (UTF-8, one line per line, "[page]" for a
// page break) and as the reader reads them (code page 437, CR LF, the page-break line 1 CR LF).
//
// A line that holds exactly "[page]" or a form feed as text, not as a break, is written with a
// backslash in front; a line of backslashes before either gets one more, and pack takes one off.
// A byte below 32 inside a line is written as its control picture (U+2400 + the byte).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc.h"
#include "screen/screen_layout.h"

namespace authoring {

inline constexpr const char* kPageBreakWord = "[page]";

// The columns an article line may fill: a column is 39 cells, and one is left blank on its
// outer side, so the left column keeps clear of the right one and the right column of the
// screen's edge. pack --wrap flows paragraphs to it, and check warns past it.
inline constexpr size_t kLineColumns = 38;

// The characters a line shows: from the right column's start, and from the left's, to the
// screen's right edge.
inline constexpr int kArticleColumn = (platform::kScreenWidth - kRightColumnX) / 8;
inline constexpr int kScreenColumns = (platform::kScreenWidth - kLeftColumnX) / 8;
static_assert(kArticleColumn == 39 && kScreenColumns == 79);

// A byte below 32 inside a line ends the line for the reader, and the byte after it goes with
// it. Such bytes found in a container are written as their Unicode control pictures (U+2400 +
// byte: ␀ ␉ ␍ ...), which pack turns back into the bytes; a raw one in an author's text is an
// error, except a tab, which pack expands to spaces.
inline constexpr uint32_t kControlPictures = 0x2400;

// A line that would be read as a page break: "[page]" or a form feed alone.
bool IsBreakWord(std::string_view line);
// A break word behind one or more backslashes: text that only looks like a break.
bool IsEscapedBreakWord(std::string_view line);

// The lines of a text, split at LF, each without its CR; one piece more than there are line
// ends.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace authoring
