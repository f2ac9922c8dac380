#pragma once
// An author's UTF-8 text to the code page 437 bytes the reader reads, with every problem found
// on the way (text_lines.h has the form of both). A tab an author types becomes spaces to the
// next multiple of 8 columns, and any other raw control character is an error, as the reader
// would end the line there and lose the byte after it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace authoring {

enum class Severity { kWarning, kError };

// A problem at a place in a text: line and column count from 1, columns in characters.
struct TextProblem {
  Severity severity;
  size_t line, column;
  std::string message;
};

// However many faults a text holds, the first this many are listed and the rest only counted,
// so memory follows the text's size, not the number of its faults.
inline constexpr size_t kMostProblemsListed = 100;

struct EncodedText {
  std::string bytes;  // code page 437 with CR LF: the first TextOptions::mostKept of them
  size_t size = 0;    // how many bytes the whole text takes
  std::vector<TextProblem> problems;                // the first kMostProblemsListed
  size_t unlistedErrors = 0, unlistedWarnings = 0;  // the rest, counted
  size_t tabLine = 0;  // the first line whose tabs became spaces, 0 when none did
  bool HasErrors() const;
  void Add(TextProblem problem);
  // Counts `piece` in the size and keeps what fits under `mostKept`.
  void Append(std::string_view piece, size_t mostKept);
};

struct TextOptions {
  bool ascii = false;  // write “ ” ‘ ’ — – … as " ' -- - ...
  // The most of the encoded bytes kept; the rest are only counted, so a text far larger than
  // any slot costs no more memory than one that fits.
  size_t mostKept = static_cast<size_t>(-1);
};

// A tab in a text moves to the next multiple of this many columns, with spaces.
inline constexpr size_t kTabColumns = 8;

// Every problem of the text is found, not just the first; bytes stand for the characters that
// could be encoded. A UTF-8 byte-order mark at the start is dropped. Only the shortest form of
// each character is valid UTF-8; messages show invalid bytes escaped (\xC0\xAF), never raw. `block`
// is 0 for the contents, 1..31 for articles.
EncodedText EncodeText(std::string_view utf8, int block, TextOptions options = {});
// "SOURCE:LINE:COLUMN: error: MESSAGE", the form compilers use.
std::string Describe(const std::string& source, const TextProblem& problem);

}  // namespace authoring
