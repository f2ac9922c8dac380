/*
 * Turns a block's code page 437 bytes, split into lines at CR LF, back into UTF-8 that re-encodes
 * to the same bytes; a lone 01h line in an article becomes the page-break word.
 */
#include "authoring/text_decoding.h"

#include <string_view>

#include "authoring/text_lines.h"
#include "platform/code_page_437.h"

namespace authoring {

std::string DecodeText(const std::string& bytes, int block) {
  std::string text;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find("\r\n", at);
    const bool hasEnd = end != std::string::npos;
    if (!hasEnd) end = bytes.size();
    const std::string_view line = std::string_view(bytes).substr(at, end - at);
    if (block > 0 && line == "\x01") {
      text += kPageBreakWord;
    } else {
      std::string decoded;
      for (const char byte : line) {
        const auto c = static_cast<unsigned char>(byte);
        AppendUtf8(decoded, c == 127 ? 0x2302 : c < 32 ? kControlPictures + c : kCodePage437[c]);
      }
      // Text that would be read back as a break takes one more backslash.
      if (IsBreakWord(decoded) || IsEscapedBreakWord(decoded)) text += '\\';
      text += decoded;
    }
    if (hasEnd) text += '\n';
    // A last line without CR LF gets no newline, so the text ends exactly as the bytes do.
    at = hasEnd ? end + 2 : end;
  }
  return text;
}

}  // namespace authoring
