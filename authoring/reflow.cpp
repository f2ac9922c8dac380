#include "authoring/reflow.h"

#include <algorithm>
#include <vector>

namespace authoring {

std::string Reflow(const std::string& utf8, size_t width) {
  const auto characters = [](const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
  };
  const auto plain = [](const std::string& line) {
    if (line.empty() || IsBreakWord(line) || IsEscapedBreakWord(line) || line[0] == ' ') {
      return false;
    }
    // Box drawings and blocks (U+2500..U+259F) are drawings, not prose.
    for (size_t i = 0; i + 2 < line.size(); ++i) {
      const auto b0 = static_cast<unsigned char>(line[i]),
                 b1 = static_cast<unsigned char>(line[i + 1]);
      if (b0 == 0xE2 && (b1 == 0x94 || b1 == 0x95 || b1 == 0x96)) return false;
    }
    return true;
  };
  std::vector<std::string> lines = SplitLines(utf8);
  const bool endsWithNewline = !utf8.empty() && utf8.back() == '\n';
  if (endsWithNewline) lines.pop_back();
  std::string out;
  for (size_t i = 0; i < lines.size();) {
    if (!plain(lines[i])) {
      out += lines[i++] + "\n";
      continue;
    }
    std::vector<std::string> words;
    for (; i < lines.size() && plain(lines[i]); ++i) {
      size_t at = 0;
      while (at < lines[i].size()) {
        const size_t end = std::min(lines[i].find(' ', at), lines[i].size());
        if (end > at) words.push_back(lines[i].substr(at, end - at));
        at = end + 1;
      }
    }
    std::string line;
    for (const std::string& word : words) {
      if (!line.empty() && characters(line) + 1 + characters(word) > width) {
        out += line + "\n";
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    out += line + "\n";
  }
  if (!endsWithNewline && !out.empty()) out.pop_back();
  return out;
}

}  // namespace authoring
