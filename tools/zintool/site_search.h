#pragma once
// The shelf's search index: which texts hold which words, written as small files by the first two
// letters of a word, so a browser loads only the files for the words typed.
//
// A text is a document: issue i's block n (0 the contents, 1..31 the articles) is document
// i * 32 + n. Words are runs of letters and digits, folded to lower-case ASCII (é to e, ß to ss),
// two characters or more. Each file search/XY.txt has a line per word beginning with XY:
//   WORD<TAB>DOCUMENTS
// DOCUMENTS are the ascending document numbers as gaps from the previous one (the first from 0),
// each in base 32, most significant digit first, in the alphabet A = 0-9 a-z A-Z - _: a digit
// that more digits follow is A[32 + value], the last one A[value]. shelf.js reads them back.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tools {}  // namespace tools
namespace files {
class StagedFolder;
}  // namespace files
namespace tools {

class SearchIndex {
 public:
  // Adds the words of text in code page 437 to document `document`; documents come in order.
  void AddCodePage437(uint32_t document, std::string_view text);
  // Adds the words of UTF-8 text (a file name); letters outside ASCII are left out.
  void AddUtf8(uint32_t document, std::string_view text);
  // Writes the XY.txt files into `folder` of the staged site; returns the files' bytes.
  uint64_t Write(files::StagedFolder& site, const std::filesystem::path& folder) const;

 private:
  void AddWord(uint32_t document, const std::string& word);
  std::map<std::string, std::vector<uint32_t>> words_;
};

// The gaps coded as described above.
std::string EncodeDocuments(const std::vector<uint32_t>& documents);

}  // namespace tools
