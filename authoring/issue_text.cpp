#include "authoring/issue_text.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/code_page_437.h"
#include "platform/pc.h"
#include "reader/article_viewer.h"
#include "reader/contents_page.h"
#include "reader/text_block.h"
#include "screen/screen_layout.h"

namespace authoring {

namespace {

// The characters a line shows: from the right column's start, and from the left's, to the
// screen's right edge.
constexpr int kArticleColumn = (platform::kScreenWidth - kRightColumnX) / 8;
constexpr int kScreenColumns = (platform::kScreenWidth - kLeftColumnX) / 8;
static_assert(kArticleColumn == 39 && kScreenColumns == 79);
// A byte below 32 inside a line ends the line for the reader, and the byte after it goes with
// it. Such bytes found in a container are written as their Unicode control pictures (U+2400 +
// byte: ␀ ␉ ␍ ...), which pack turns back into the bytes; a raw one in an author's text is an
// error, except a tab, which pack expands to spaces.
constexpr uint32_t kControlPictures = 0x2400;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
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

// Decodes one UTF-8 character at `at`; returns its code point and moves `at` past it. Only the
// shortest form of a scalar value is valid: overlong forms, surrogates, code points above
// U+10FFFF and cut sequences are not. An invalid sequence is taken as far as it could still
// have been valid (at least one byte), so each fault is one problem.
uint32_t NextCodePoint(std::string_view text, size_t& at, bool& valid) {
  const auto first = static_cast<uint8_t>(text[at]);
  valid = true;
  if (first < 0x80) {
    ++at;
    return first;
  }
  size_t length = 0;
  uint32_t code = 0;
  uint8_t low = 0x80, high = 0xBF;  // the second byte's range; later bytes take 80..BF
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    code = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    code = first & 0x0F;
    if (first == 0xE0) low = 0xA0;   // below: overlong
    if (first == 0xED) high = 0x9F;  // above: surrogates
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    code = first & 0x07;
    if (first == 0xF0) low = 0x90;   // below: overlong
    if (first == 0xF4) high = 0x8F;  // above: past U+10FFFF
  } else {
    valid = false;
    ++at;
    return first;
  }
  size_t i = 1;
  for (; i < length && at + i < text.size(); ++i) {
    const auto next = static_cast<uint8_t>(text[at + i]);
    if (next < low || next > high) break;
    low = 0x80;
    high = 0xBF;
    code = code << 6 | (next & 0x3F);
  }
  valid = i == length;
  at += i;
  return code;
}

// Bytes as a message shows them: printable ASCII as it is, anything else as \xHH.
std::string Escaped(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      shown += c;
      continue;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    shown += hex;
  }
  return shown;
}

TextBlock View(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size())};
}

// The code-page-437 spelling of characters it lacks, where an obvious one exists.
const char* AsciiSpelling(uint32_t code) {
  switch (code) {
    case 0x201C:  // “
    case 0x201D:  // ”
    case 0x201E:  // „
    case 0x2033:  // ″
      return "\"";
    case 0x2018:  // ‘
    case 0x2019:  // ’
    case 0x201A:  // ‚
    case 0x2032:  // ′
      return "'";
    case 0x2014:  // —
    case 0x2015:  // ―
      return "--";
    case 0x2010:  // ‐
    case 0x2011:  // non-breaking hyphen
    case 0x2012:  // ‒
    case 0x2013:  // –
    case 0x2212:  // −
      return "-";
    case 0x2026:  // …
      return "...";
    case 0x2009:  // thin space
    case 0x202F:  // narrow no-break space
      return " ";
    default:
      return nullptr;
  }
}

// A line that would be read as a page break: "[page]" or a form feed alone.
bool IsBreakWord(std::string_view line) {
  return line == kPageBreakWord || line == "\f";
}

// A break word behind one or more backslashes: text that only looks like a break.
bool IsEscapedBreakWord(std::string_view line) {
  const size_t slashes = line.find_first_not_of('\\');
  return slashes != 0 && slashes != std::string_view::npos && IsBreakWord(line.substr(slashes));
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool EncodedText::HasErrors() const {
  return unlistedErrors > 0 ||
         std::any_of(problems.begin(), problems.end(),
                     [](const TextProblem& p) { return p.severity == Severity::kError; });
}

void EncodedText::Add(TextProblem problem) {
  if (problems.size() < kMostProblemsListed) {
    problems.push_back(std::move(problem));
  } else {
    ++(problem.severity == Severity::kError ? unlistedErrors : unlistedWarnings);
  }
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

std::string Describe(const std::string& source, const TextProblem& problem) {
  return source + ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column) +
         (problem.severity == Severity::kError ? ": error: " : ": warning: ") + problem.message;
}

std::string Count(size_t n, const std::string& singular, const std::string& plural) {
  return std::to_string(n) + " " + (n == 1 ? singular : plural.empty() ? singular + "s" : plural);
}

namespace {

// Encodes one line of text (without its end) and appends it and `end` to `out`.
void EncodeLine(std::string_view line, size_t lineNumber, std::string_view end, int block,
                TextOptions options, EncodedText& out) {
  const auto problem = [&](Severity severity, size_t column, std::string message) {
    out.Add({severity, lineNumber, column, std::move(message)});
  };
  if (IsBreakWord(line)) {
    if (block == 0) {
      problem(Severity::kError, 1,
              "the contents can't hold a page break (write \\" + Escaped(line) +
                  " for the text itself)");
    }
    out.bytes += '\x01';
    out.bytes += end;
    return;
  }
  const bool escapedBreak = IsEscapedBreakWord(line);
  if (escapedBreak) line.remove_prefix(1);
  std::string encoded;
  size_t at = 0, column = 0;
  while (at < line.size()) {
    ++column;
    bool valid = true;
    const size_t from = at;
    const uint32_t code = NextCodePoint(line, at, valid);
    if (!valid) {
      if (out.problems.size() >= kMostProblemsListed) {
        ++out.unlistedErrors;  // counted without making a message no one will see
      } else {
        problem(Severity::kError, column,
                "not valid UTF-8: " + Escaped(line.substr(from, at - from)));
      }
      continue;
    }
    if (code == '\t') {
      if (!out.tabLine) out.tabLine = lineNumber;
      encoded.append(kTabColumns - encoded.size() % kTabColumns, ' ');
      continue;
    }
    if (code < 32 && !(code == '\f' && escapedBreak)) {
      std::string picture;
      AppendUtf8(picture, kControlPictures + code);
      problem(Severity::kError, column,
              "control byte " + std::to_string(code) +
                  " would end the line here for the reader and hide the next character; "
                  "delete it (write " + picture + " if the byte itself is meant)");
      continue;
    }
    const int byte = code == 0xA0   ? 255
                     : code == 0x2302 ? 127
                     : code >= kControlPictures && code < kControlPictures + 32
                         ? static_cast<int>(code - kControlPictures)
                         : CodePage437Byte(code);
    if (byte >= 0) {
      encoded += static_cast<char>(byte);
      continue;
    }
    const char* spelling = AsciiSpelling(code);
    if (spelling && options.ascii) {
      encoded += spelling;
      continue;
    }
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", code);
    std::string message = std::string("character ") + name + " " +
                          std::string(line.substr(from, at - from)) +
                          " has no code page 437 byte";
    if (spelling) message += std::string("; write ") + spelling + " (--ascii does)";
    problem(Severity::kError, column, message);
  }
  // The reader ends a line at any byte below 32: one inside a line cuts it there.
  // Only a control picture can put one here: it stays, as the author asked.
  const auto control = std::find_if(encoded.begin(), encoded.end(),
                                    [](char c) { return static_cast<uint8_t>(c) < 32; });
  if (control != encoded.end()) {
    const size_t count = std::count_if(control, encoded.end(),
                                       [](char c) { return static_cast<uint8_t>(c) < 32; });
    problem(Severity::kWarning, static_cast<size_t>(control - encoded.begin()) + 1,
            "control byte " + std::to_string(static_cast<uint8_t>(*control)) +
                " ends the line here for the reader" +
                (count > 1 ? " (" + Count(count - 1, "more control byte") + " on this line)"
                           : std::string()));
  }
  // Trailing spaces show nothing: they don't count towards a line's width.
  const size_t lastShown = encoded.find_last_not_of(' ');
  const size_t width = lastShown == std::string::npos ? 0 : lastShown + 1;
  if (block > 0 && width > kLineColumns && width <= kScreenColumns) {
    problem(Severity::kWarning, kLineColumns + 1,
            std::to_string(width) + " characters: a line keeps to " +
                std::to_string(kLineColumns) + " so its column keeps a blank margin" +
                (width > kArticleColumn ? " (this one runs into the right column)" : ""));
  }
  if (width > kScreenColumns) {
    problem(Severity::kWarning, kScreenColumns + 1,
            std::to_string(width) + " characters run past the screen's 79 columns");
  }
  out.bytes += encoded;
  out.bytes += end;
}

}  // namespace

EncodedText EncodeText(std::string_view utf8, int block, TextOptions options) {
  EncodedText out;
  std::string_view text = utf8;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // Every character takes at most its UTF-8 bytes, and a line end two: one allocation, however
  // many lines there are.
  out.bytes.reserve(text.size() + static_cast<size_t>(std::count(text.begin(), text.end(), '\n')));
  for (size_t start = 0, lineNumber = 1; start < text.size() || lineNumber == 1; ++lineNumber) {
    size_t stop = text.find('\n', start);
    const bool hasEnd = stop != std::string_view::npos;
    if (!hasEnd) stop = text.size();
    std::string_view line = text.substr(start, stop - start);
    if (hasEnd && line.ends_with('\r')) line.remove_suffix(1);
    start = hasEnd ? stop + 1 : text.size();
    const std::string_view end = hasEnd ? "\r\n" : "";
    EncodeLine(line, lineNumber, end, block, options, out);
    if (!hasEnd) break;
  }
  return out;
}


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

std::string PadBlock(const std::string& bytes, int block, uint16_t slot,
                     const std::string& source) {
  if (bytes.size() > slot) {
    throw ToolError(source, "",
                    "block " + std::to_string(block) + " is " +
                        std::to_string(bytes.size() - slot) + " bytes too long for its slot of " +
                        std::to_string(slot) + " bytes");
  }
  // Each line's room: how many spaces it can take at its end without showing.
  struct Line {
    size_t end;  // where its characters end
    int room;
  };
  std::vector<Line> lines;
  const TextBlock view = View(bytes);
  uint32_t pos = 0;
  if (block == 0) {
    while (pos < view.size) {
      const LineScan scan = ScanLine(view, pos);
      lines.push_back({scan.end, std::max(0, kScreenColumns - int(scan.end - pos))});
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
          lines.push_back({pos, 0});
          break;
        }
        const LineScan scan = ScanLine(view, pos);
        const int limit = n % kLinesPerArticlePage < kGridRows ? kScreenColumns : kArticleColumn;
        lines.push_back(
            {scan.end, IsPageBreak(view, pos) ? 0 : std::max(0, limit - int(scan.end - pos))});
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
      return line.end >= bytes.size() || bytes[line.end] != kPageBreakByte;
    };
    size_t last = lines.size();
    while (last > 0 && !takesSpaces(lines[last - 1])) --last;
    if (last == 0) {
      throw ToolError(source, "",
                      "block " + std::to_string(block) + " is " +
                          std::to_string(slot - bytes.size()) +
                          " bytes short of its slot and has no line to take them; add text");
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
    at = hasEnd ? end + 2 : end;
  }
  return text;
}

int ArticlePages(const std::string& bytes) {
  return CutArticlePages(View(bytes)).pageCount;
}

int ContentsEntries(const std::string& bytes) {
  return static_cast<int>(CutContentsPages(View(bytes)).entries);
}

int ContentsPages(const std::string& bytes) {
  return CutContentsPages(View(bytes)).pageCount;
}

}  // namespace authoring
