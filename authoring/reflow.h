#pragma once
// pack --wrap: plain paragraphs flowed to a width, and the way back from a place in the flowed
// text to the place in the author's file, for messages.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/text_lines.h"

namespace authoring {

// The width pack --wrap flows paragraphs to.
inline constexpr size_t kWrapColumns = kLineColumns;

// Reflows plain paragraphs (runs of lines that are not empty, not page breaks, don't begin with
// a space or a tab and hold no box-drawing or block characters) to lines of at most `width`
// characters. Everything else is taken as laid out by hand and may run wider: tables,
// pictures, code. Tabs first become spaces to the next multiple of kTabColumns of their line,
// as pack would make them, so a line's width is the one the reader shows.
std::string Reflow(std::string_view utf8, size_t width);

// A place in a text: line and column from 1, columns in characters (a tab is one).
struct TextPlace {
  size_t line = 0, column = 0;
  bool operator==(const TextPlace&) const = default;
};

// Where places in Reflow(utf8, width) are in `utf8`, in the same order. A place in the spaces
// between two words is given after the word before it.
std::vector<TextPlace> PlacesInSource(std::string_view utf8, size_t width,
                                      const std::vector<TextPlace>& places);

}  // namespace authoring
