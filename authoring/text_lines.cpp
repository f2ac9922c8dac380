/*
 * Recognizes page-break lines and their backslash-escaped forms, and splits an author's text into
 * lines at each LF, dropping one trailing CR from each line.
 */
#include "authoring/text_lines.h"

namespace authoring {

bool IsBreakWord(std::string_view line) {
  return line == kPageBreakWord || line == "\f";
}

bool IsEscapedBreakWord(std::string_view line) {
  // slashes counts the leading backslashes; a line with none, or with nothing but backslashes, is
  // no escape.
  const size_t slashes = line.find_first_not_of('\\');
  return slashes != 0 && slashes != std::string_view::npos && IsBreakWord(line.substr(slashes));
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  // An empty text gives one empty line, and a text ending in LF gives a last empty line.
  while (at <= text.size()) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

}  // namespace authoring
