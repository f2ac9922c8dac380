#include "authoring/reflow.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "authoring/text_encoding.h"

namespace authoring {

namespace {

// The place a stretch of the flowed text starts at, and where it came from. Columns go on one
// for one from there to the next anchor.
struct Anchor {
  TextPlace flowed, source;
};

bool Continues(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

size_t Characters(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](unsigned char c) { return !Continues(c); }));
}

bool Plain(std::string_view line) {
  if (line.empty() || IsBreakWord(line) || IsEscapedBreakWord(line) || line[0] == ' ' ||
      line[0] == '\t') {
    return false;
  }
  // Box drawings and blocks (U+2500..U+259F) are drawings, not prose.
  for (size_t i = 0; i + 2 < line.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(line[i]),
               b1 = static_cast<unsigned char>(line[i + 1]);
    if (b0 == 0xE2 && (b1 == 0x94 || b1 == 0x95 || b1 == 0x96)) return false;
  }
  return true;
}

// The flowed text, told to `out` (when given) and its anchors to `anchor`, in order.
void Flow(std::string_view utf8, size_t width, std::string* out,
          const std::function<void(const Anchor&)>& anchor) {
  size_t flowedLine = 1;
  // The lines, each without its end (and CR), with its number.
  size_t start = 0, number = 1;
  const bool endsWithNewline = !utf8.empty() && utf8.back() == '\n';
  const auto next = [&](std::string_view& line) {
    if (start > utf8.size() || (endsWithNewline && start == utf8.size())) return false;
    size_t stop = utf8.find('\n', start);
    if (stop == std::string_view::npos) stop = utf8.size();
    line = utf8.substr(start, stop - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    start = stop + 1;
    return true;
  };
  // A line as written, its tabs made spaces.
  const auto verbatim = [&](std::string_view line, size_t source) {
    anchor({{flowedLine, 1}, {source, 1}});
    size_t column = 0, sourceColumn = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      if (Continues(c)) {
        if (out) *out += line[i];
        continue;
      }
      ++sourceColumn;
      if (c == '\t') {
        const size_t spaces = kTabColumns - column % kTabColumns;
        if (out) out->append(spaces, ' ');
        column += spaces;
        anchor({{flowedLine, column + 1}, {source, sourceColumn + 1}});
        continue;
      }
      if (out) *out += line[i];
      ++column;
    }
    if (out) *out += '\n';
    ++flowedLine;
  };
  std::string_view line;
  bool have = next(line);
  std::string flowed;      // the flowed line being filled
  size_t flowedWidth = 0;  // its characters
  while (have) {
    if (!Plain(line)) {
      verbatim(line, number++);
      have = next(line);
      continue;
    }
    // A paragraph: its words, in order, each placed after the one before or on a new line.
    flowed.clear();
    flowedWidth = 0;
    for (; have && Plain(line); have = next(line), ++number) {
      size_t column = 0, sourceColumn = 0;  // tabs expanded, and as written
      size_t at = 0;
      while (at < line.size()) {
        // Spaces and tabs between words, counted as the line shows them.
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
          column += line[at] == '\t' ? kTabColumns - column % kTabColumns : 1;
          ++sourceColumn;
          ++at;
        }
        if (at == line.size()) break;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        const std::string_view word = line.substr(at, end - at);
        const size_t wordWidth = Characters(word);
        if (flowedWidth > 0 && flowedWidth + 1 + wordWidth > width) {
          if (out) *out += flowed + '\n';
          flowed.clear();
          flowedWidth = 0;
          ++flowedLine;
        }
        if (flowedWidth > 0) {
          flowed += ' ';
          ++flowedWidth;
        }
        anchor({{flowedLine, flowedWidth + 1}, {number, sourceColumn + 1}});
        if (out) flowed += word;
        flowedWidth += wordWidth;
        column += wordWidth;
        sourceColumn += wordWidth;
        at = end;
      }
    }
    if (out) *out += flowed + '\n';
    ++flowedLine;
  }
  if (out && !endsWithNewline && !out->empty()) out->pop_back();
}

}  // namespace

std::string Reflow(std::string_view utf8, size_t width) {
  std::string out;
  out.reserve(utf8.size());
  Flow(utf8, width, &out, [](const Anchor&) {});
  return out;
}

std::vector<TextPlace> PlacesInSource(std::string_view utf8, size_t width,
                                      const std::vector<TextPlace>& places) {
  std::vector<size_t> order(places.size());
  std::iota(order.begin(), order.end(), 0);
  const auto before = [](const TextPlace& a, const TextPlace& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return before(places[a], places[b]); });
  std::vector<TextPlace> found(places.size());
  size_t pending = 0;  // the first place in `order` not yet found
  Anchor last{{1, 1}, {1, 1}};
  const auto resolve = [&](const Anchor& with) {
    const TextPlace& place = places[order[pending]];
    found[order[pending]] =
        place.line == with.flowed.line
            ? TextPlace{with.source.line, with.source.column + place.column - with.flowed.column}
            : TextPlace{with.source.line + place.line - with.flowed.line, place.column};
    ++pending;
  };
  Flow(utf8, width, nullptr, [&](const Anchor& anchor) {
    while (pending < order.size() && before(places[order[pending]], anchor.flowed)) {
      resolve(last);
    }
    last = anchor;
  });
  while (pending < order.size()) resolve(last);
  return found;
}

}  // namespace authoring
