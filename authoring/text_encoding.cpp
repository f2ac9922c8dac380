/*
 * Encodes an author's UTF-8 text, line by line, into code page 437 with CR LF ends, collecting
 * every problem instead of stopping at the first. EncodeText drops a leading byte-order mark,
 * splits at LF (dropping a CR before it), and hands each non-empty line to EncodeLine, which maps
 * characters to bytes and checks control bytes and width. All output goes through
 * EncodedText::Append, which counts every byte in size but keeps bytes only up to mostKept. All
 * problems go through Add, which lists the first kMostProblemsListed and only counts the rest.
 */
#include "authoring/text_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "authoring/plural.h"
#include "authoring/strict_utf8.h"
#include "authoring/text_lines.h"
#include "platform/code_page_437.h"

namespace authoring {

namespace {

// The code-page-437 spelling of characters it lacks, where an obvious one exists.
const char* AsciiSpelling(uint32_t code) {
  // Consulted only once the code page has no byte for the character; nullptr gives an error with
  // no suggested spelling.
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

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Encodes one line of text (without its end) and appends it and `end` to `out`.
void EncodeLine(std::string_view line, size_t lineNumber, std::string_view end, int block,
                TextOptions options, EncodedText& out) {
  const auto problem = [&](Severity severity, size_t column, std::string message) {
    out.Add({severity, lineNumber, column, std::move(message)});
  };
  // A break line becomes the single byte 01h even in the contents, where it is also reported as an
  // error.
  if (IsBreakWord(line)) {
    if (block == 0) {
      problem(Severity::kError, 1,
              "the contents can't hold a page break (write \\" + Escaped(line) +
                  " for the text itself)");
    }
    out.Append("\x01", options.mostKept);
    out.Append(end, options.mostKept);
    return;
  }
  const bool escapedBreak = IsEscapedBreakWord(line);
  // The leading backslash is dropped so the text itself is encoded; on this line a form feed also
  // passes the control check below.
  if (escapedBreak) line.remove_prefix(1);
  std::string encoded;
  size_t at = 0, column = 0;
  while (at < line.size()) {
    // Columns count characters: one for each code point or invalid sequence, so a tab counts as
    // one although it becomes several spaces.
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
      // The stop is measured in encoded bytes, one column each: 3 bytes so far gives 5 spaces, and
      // 8 gives a full 8.
      encoded.append(kTabColumns - encoded.size() % kTabColumns, ' ');
      continue;
    }
    // The raw control character is reported and left out of the bytes.
    if (code < 32 && !(code == '\f' && escapedBreak)) {
      std::string picture;
      AppendUtf8(picture, kControlPictures + code);
      problem(Severity::kError, column,
              "control byte " + std::to_string(code) +
                  " would end the line here for the reader and hide the next character; "
                  "delete it (write " +
                  picture + " if the byte itself is meant)");
      continue;
    }
    // A negative byte means the code page has no byte for this character.
    const int byte = code == 0xA0     ? 255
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
                          std::string(line.substr(from, at - from)) + " has no code page 437 byte";
    if (spelling) message += std::string("; write ") + spelling + " (--ascii does)";
    problem(Severity::kError, column, message);
  }
  // The reader ends a line at any byte below 32: one inside a line cuts it there.
  // Only a control picture can put one here: it stays, as the author asked.
  const auto control = std::find_if(encoded.begin(), encoded.end(),
                                    [](char c) { return static_cast<uint8_t>(c) < 32; });
  // Only the first control byte is placed, at its position in the encoded line after tabs became
  // spaces; with 3 such bytes the message adds "(2 more control bytes on this line)".
  if (control != encoded.end()) {
    const size_t count =
        std::count_if(control, encoded.end(), [](char c) { return static_cast<uint8_t>(c) < 32; });
    problem(Severity::kWarning, static_cast<size_t>(control - encoded.begin()) + 1,
            "control byte " + std::to_string(static_cast<uint8_t>(*control)) +
                " ends the line here for the reader" +
                (count > 1 ? " (" + Count(count - 1, "more control byte") + " on this line)"
                           : std::string()));
  }
  // Trailing spaces show nothing: they don't count towards a line's width.
  const size_t lastShown = encoded.find_last_not_of(' ');
  // "ab  " gives lastShown 1 and width 2; a line of only spaces has width 0.
  const size_t width = lastShown == std::string::npos ? 0 : lastShown + 1;
  // Only one of the two width warnings fires: the margin warning applies to articles up to
  // kScreenColumns, and past that the screen warning applies to any block.
  if (block > 0 && width > kLineColumns && width <= kScreenColumns) {
    problem(Severity::kWarning, kLineColumns + 1,
            std::to_string(width) + " characters: a line keeps to " + std::to_string(kLineColumns) +
                " so its column keeps a blank margin" +
                (width > kArticleColumn ? " (this one runs into the right column)" : ""));
  }
  if (width > kScreenColumns) {
    problem(Severity::kWarning, kScreenColumns + 1,
            std::to_string(width) + " characters run past the screen's 79 columns");
  }
  // The line is kept even when it had errors, without the characters that failed.
  out.Append(encoded, options.mostKept);
  out.Append(end, options.mostKept);
}

}  // namespace

bool EncodedText::HasErrors() const {
  // Errors that were only counted still count; warnings never do.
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

void EncodedText::Append(std::string_view piece, size_t mostKept) {
  size += piece.size();
  // With mostKept 10, 8 bytes kept and a 5-byte piece, 2 bytes are kept and size grows by 5.
  if (bytes.size() < mostKept) bytes.append(piece.substr(0, mostKept - bytes.size()));
}

std::string Describe(const std::string& source, const TextProblem& problem) {
  return source + ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column) +
         (problem.severity == Severity::kError ? ": error: " : ": warning: ") + problem.message;
}

EncodedText EncodeText(std::string_view utf8, int block, TextOptions options) {
  EncodedText out;
  std::string_view text = utf8;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // Every character takes at most its UTF-8 bytes, and a line end two: one allocation, however
  // many lines there are.
  out.bytes.reserve(std::min(options.mostKept, text.size() + static_cast<size_t>(std::count(
                                                                 text.begin(), text.end(), '\n'))));
  // The lineNumber == 1 test runs empty text once, as one empty line with no end; a text ending in
  // LF stops there without an extra empty line.
  for (size_t start = 0, lineNumber = 1; start < text.size() || lineNumber == 1; ++lineNumber) {
    size_t stop = text.find('\n', start);
    const bool hasEnd = stop != std::string_view::npos;
    if (!hasEnd) stop = text.size();
    std::string_view line = text.substr(start, stop - start);
    // A CR is dropped only before an LF; a CR ending the last line stays and is reported as
    // control byte 13.
    if (hasEnd && line.ends_with('\r')) line.remove_suffix(1);
    start = hasEnd ? stop + 1 : text.size();
    const std::string_view end = hasEnd ? "\r\n" : "";
    // Empty lines skip EncodeLine, so they give neither bytes nor problems.
    if (line.empty()) {
      out.Append(end, options.mostKept);  // nothing to encode or warn about
    } else {
      EncodeLine(line, lineNumber, end, block, options, out);
    }
    if (!hasEnd) break;
  }
  return out;
}

}  // namespace authoring
