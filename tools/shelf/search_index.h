#pragma once
// The shelf's search index: which texts hold which words, written as small files by the first two
// letters of a word, so a browser loads only the files for the words typed.
//
// A text is a document: issue i's block n (0 the contents, 1..31 the articles) is document
// i * 32 + n. Words are runs of letters and digits, folded to lower-case ASCII (é to e, ß to ss),
// two characters or more. Each part search/XY.txt has a line per word beginning with XY:
//   WORD<TAB>DOCUMENTS
// DOCUMENTS are the ascending document numbers as gaps from the previous one (the first from 0),
// each in base 32, most significant digit first, in the alphabet A = 0-9 a-z A-Z - _: a digit
// that more digits follow is A[32 + value], the last one A[value]. A part that would pass
// kMostPartBytes is split by the third letter: XY.txt keeps the word XY itself and a line
// "+CDE..." naming the parts XYC.txt, XYD.txt ... that hold the longer words. shelf.js reads
// them back.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace shelf {

inline constexpr size_t kMostPartBytes = 256 * 1024;

// Words as keys of a hash map, looked up by string_view without making a string.
struct WordHash {
  using is_transparent = void;
  size_t operator()(std::string_view word) const { return std::hash<std::string_view>()(word); }
};

// The words of one issue, each with the blocks that hold it (bit n for block n).
class IssueWords {
 public:
  // Block `block` holds `word`.
  void Add(std::string_view word, int block);
  const std::unordered_map<std::string_view, uint32_t, WordHash, std::equal_to<>>& Blocks() const {
    return blocks_;
  }

 private:
  // The words' letters, in pieces that never move, so the map's keys stay valid.
  std::vector<std::unique_ptr<char[]>> pieces_;
  size_t used_ = 0;
  std::unordered_map<std::string_view, uint32_t, WordHash, std::equal_to<>> blocks_;
};

// Adds the words of text in code page 437 to `words` as held by block `block`.
void AddCodePage437(IssueWords& words, int block, std::string_view text);
// Adds the words of UTF-8 text (a file name); letters outside ASCII are left out.
void AddUtf8(IssueWords& words, int block, std::string_view text);

class SearchIndex {
 public:
  static constexpr uint32_t kGone = UINT32_MAX;

  // Adds issue `issue`'s words.
  void Add(uint32_t issue, const IssueWords& words);
  // Adds the words of a part of an index written as above (a site's search/XY.txt), each issue
  // moved: the documents of issue k become those of issue place[k], or are left out when that
  // is kGone or past the end. False when `part` is not such a part (what came before it stays).
  bool Take(std::string_view part, const std::vector<uint32_t>& place);
  // Puts every word's documents in order; called after the last Add or Take.
  void Finish();
  // Whether issue `issue`'s documents are exactly those of `words` (after Finish).
  bool Holds(uint32_t issue, const IssueWords& words) const;
  // Calls `part(name, text)` for each file of the index, by name ("ab.txt"); after Finish.
  void ForEachPart(const std::function<void(const std::string&, const std::string&)>& part) const;

 private:
  std::unordered_map<std::string, std::vector<uint32_t>, WordHash, std::equal_to<>> words_;
};

// The gaps coded as described above, and decoded onto the end of `documents`: false when `text`
// is not such a code (ascending documents, each gap within 32 bits).
std::string EncodeDocuments(const std::vector<uint32_t>& documents);
bool DecodeDocuments(std::string_view text, std::vector<uint32_t>& documents);

}  // namespace shelf
