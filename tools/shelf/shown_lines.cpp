/*
 * Turns a text block into the lines the reader displays, each code page 437 byte mapped to UTF-8,
 * and draws an issue's article titles and masthead from the contents block's lines. ShownLines
 * cuts lines with the reader's own ScanLine and IsPageBreak, so its output matches what is shown
 * on screen. ArticleTitles and Masthead read only what ShownLines returned for block 0.
 */
#include "tools/shelf/shown_lines.h"

#include "platform/code_page_437.h"
#include "reader/text_block.h"

namespace shelf {

std::vector<ShownLine> ShownLines(const std::string& block, int n) {
  // A view over the string's bytes, so the reader's scanning functions can run on it unchanged.
  const TextBlock view{reinterpret_cast<const uint8_t*>(block.data()),
                       static_cast<uint16_t>(block.size())};
  std::vector<ShownLine> lines;
  uint32_t pos = 0;
  while (pos < view.size) {
    const LineScan scan = ScanLine(view, pos);
    ShownLine line;
    // Entries are marked only in the contents block.
    line.entry = n == 0 && IsContentsEntry(view, pos);
    uint32_t end = scan.end;
    while (end > pos && view.bytes[end - 1] == ' ') --end;
    for (uint32_t i = pos; i < end; ++i) AppendUtf8(line.text, kCodePage437[view.bytes[i]]);
    lines.push_back(std::move(line));
    pos = scan.next;
    // As the article viewer reads it: a break line after a line ends the screen page.
    if (n > 0 && pos < view.size && IsPageBreak(view, pos)) {
      lines.push_back({.text = {}, .pageBreak = true});
      pos += 3;
    }
  }
  while (!lines.empty() && !lines.back().pageBreak && lines.back().text.empty()) lines.pop_back();
  // The trim above stops at a page break, so a break at the very end is kept while the empty lines
  // after it go.
  return lines;
}

std::array<std::string, kBlockCount - 1> ArticleTitles(const std::vector<ShownLine>& contents) {
  std::array<std::string, kBlockCount - 1> titles;
  size_t k = 0;
  for (const ShownLine& line : contents) {
    // Lines that are not entries are skipped, and so is every entry after the 31st.
    if (!line.entry || k == titles.size()) continue;
    std::string title;
    const std::string& text = line.text;
    for (size_t i = 0; i < text.size();) {
      size_t dots = i;
      while (dots < text.size() && text[dots] == '.') ++dots;
      // A leader between a title and its kind, " .... " or " . ", becomes " — ".
      const bool leader = dots > i && i > 0 && text[i - 1] == ' ' && dots + 1 < text.size() &&
                          text[dots] == ' ' &&
                          text.find_first_not_of(' ', dots) != std::string::npos;
      // "Intro .... news" gives "Intro — news": the space before the dots is trimmed, then " — "
      // is added and i jumps to the 'n'. A dot run that ends the line or has no space after it, as
      // in "End.", stays as it is.
      if (leader) {
        while (!title.empty() && title.back() == ' ') title.pop_back();
        title += " \u2014 ";
        i = text.find_first_not_of(' ', dots);
        if (i == std::string::npos) i = text.size();
        continue;
      }
      // Drops leading spaces and turns each run of spaces into one.
      if (text[i] == ' ' && (title.empty() || title.back() == ' ')) {
        ++i;  // leading spaces and runs of them
        continue;
      }
      title += text[i++];
    }
    while (!title.empty() && title.back() == ' ') title.pop_back();
    titles[k++] = title;
  }
  return titles;
}

std::string Masthead(const std::vector<ShownLine>& contents) {
  for (const ShownLine& line : contents) {
    // Only the first contents page counts: lines after the first break are never read.
    if (line.pageBreak) break;
    const size_t first = line.text.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    return line.text.substr(first, line.text.find_last_not_of(' ') + 1 - first);
  }
  return {};
}

}  // namespace shelf
