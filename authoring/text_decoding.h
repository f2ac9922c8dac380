#pragma once
#include <string>

namespace authoring {

// A block back to UTF-8 text that EncodeText turns into the same bytes, for any bytes: control
// bytes as their control pictures, text that looks like a page break behind one more backslash.
// `block` is 0 for the contents, 1..31 for articles.
std::string DecodeText(const std::string& bytes, int block);

}  // namespace authoring
