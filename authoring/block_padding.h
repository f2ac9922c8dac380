#pragma once
// The padding pack adds to fill a block's slot, and taking it off again.
#include <cstdint>
#include <optional>
#include <string>

namespace authoring {

// Pads a block to `slot` bytes with trailing spaces that show nothing: article lines stay within
// their column (39 characters in the right column, 79 in the left), contents lines within 79;
// what they can't take goes at the end of the last line, past the screen's right edge. Nothing,
// and why in `problem`, when the block is longer than its slot or no line can take spaces.
std::optional<std::string> PadBlock(const std::string& bytes, int block, uint16_t slot,
                                    std::string& problem);
// A block's text without the padding pack adds: the spaces at each line's end.
std::string WithoutPadding(const std::string& text);

}  // namespace authoring
