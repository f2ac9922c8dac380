#pragma once
#include <cstddef>
#include <string>

#include "authoring/text_lines.h"

namespace authoring {

// The width pack --wrap flows paragraphs to.
inline constexpr size_t kWrapColumns = kLineColumns;

// Reflows plain paragraphs (runs of lines that are not empty, not page breaks, don't begin with
// a space and hold no box-drawing or block characters) to lines of at most `width` characters.
// Everything else is taken as laid out by hand and may run wider: tables, pictures, code.
std::string Reflow(const std::string& utf8, size_t width);

}  // namespace authoring
