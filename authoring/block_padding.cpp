#include "authoring/block_padding.h"

#include <algorithm>
#include <vector>

#include "authoring/page_counts.h"
#include "authoring/text_lines.h"
#include "reader/article_viewer.h"
#include "reader/text_block.h"
#include "screen/screen_layout.h"

namespace authoring {

std::optional<std::string> PadBlock(const std::string& bytes, int block, uint16_t slot,
                                    std::string& problem) {
  if (bytes.size() > slot) {
    problem = "block " + std::to_string(block) + " is " + std::to_string(bytes.size() - slot) +
              " bytes too long for its slot of " + std::to_string(slot) + " bytes";
    return std::nullopt;
  }
  // Each line's room: how many spaces it can take at its end without showing.
  struct Line {
    size_t end;  // where its characters end
    int room;
    bool empty = false;  // a contents line without characters: a space would make it an entry
  };
  std::vector<Line> lines;
  const TextBlock view = BlockView(bytes);
  uint32_t pos = 0;
  if (block == 0) {
    while (pos < view.size) {
      const LineScan scan = ScanLine(view, pos);
      const bool empty = scan.end == pos;
      lines.push_back(
          {scan.end, empty ? 0 : std::max(0, kScreenColumns - int(scan.end - pos)), empty});
      pos = scan.next;
    }
  } else {
    // Each line knows its column from the viewer's own cut: rows 0..19 of a page are the left
    // column, the rest the right. The marker that ends a page takes no spaces.
    const ArticleCut cut = CutArticlePages(view);
    for (int k = 1; k <= cut.pageCount; ++k) {
      const uint32_t end = k < cut.pageCount ? cut.pageStart[k + 1] : view.size;
      uint32_t pos = cut.pageStart[k];
      for (int n = 0; pos < end; ++n) {
        if (pos + 3 == end && IsPageBreak(view, pos)) {
          lines.push_back({pos, 0, false});
          break;
        }
        const LineScan scan = ScanLine(view, pos);
        const int limit = n % kLinesPerArticlePage < kGridRows ? kScreenColumns : kArticleColumn;
        lines.push_back({scan.end,
                         IsPageBreak(view, pos) ? 0 : std::max(0, limit - int(scan.end - pos)),
                         false});
        pos = scan.next;
      }
    }
  }
  size_t missing = slot - bytes.size();
  std::vector<size_t> add(lines.size(), 0);
  for (size_t i = lines.size(); i-- > 0 && missing > 0;) {
    add[i] = std::min<size_t>(missing, lines[i].room);
    missing -= add[i];
  }
  if (missing > 0) {
    // The rest past the screen's right edge, where the reader draws nothing: on the last line
    // that is not a page-break marker.
    const auto takesSpaces = [&](const Line& line) {
      return !line.empty && (line.end >= bytes.size() || bytes[line.end] != kPageBreakByte);
    };
    size_t last = lines.size();
    while (last > 0 && !takesSpaces(lines[last - 1])) --last;
    if (last == 0) {
      problem = "block " + std::to_string(block) + " is " + std::to_string(slot - bytes.size()) +
                " bytes short of its slot and has no line to take them; add text";
      return std::nullopt;
    }
    add[last - 1] += missing;
  }
  std::string padded;
  size_t from = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    padded.append(bytes, from, lines[i].end - from);
    padded.append(add[i], ' ');
    from = lines[i].end;
  }
  padded.append(bytes, from, std::string::npos);
  return padded;
}

std::string WithoutPadding(const std::string& text) {
  std::string trimmed;
  for (const std::string& line : SplitLines(text)) {
    const size_t last = line.find_last_not_of(' ');
    trimmed.append(line, 0, last == std::string::npos ? 0 : last + 1);
    trimmed += '\n';
  }
  trimmed.pop_back();  // SplitLines gives one piece more than there are line ends
  return trimmed;
}

}  // namespace authoring
