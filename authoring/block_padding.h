#pragma once
// The padding pack adds to fill a block's slot, and taking it off again.
#include <cstdint>
#include <string>

namespace authoring {

// Pads a block to `slot` bytes with trailing spaces that show nothing: article lines stay within
// their column (39 characters in the right column, 79 in the left), contents lines within 79;
// what they can't take goes at the end of the last line, past the screen's right edge. Throws
// ToolError naming `source` when the block is longer than its slot or no line can take spaces.
std::string PadBlock(const std::string& bytes, int block, uint16_t slot, const std::string& source);
// A block's text without the padding pack adds: the spaces at each line's end.
std::string WithoutPadding(const std::string& text);

}  // namespace authoring
