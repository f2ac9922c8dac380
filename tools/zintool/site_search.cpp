#include "tools/zintool/site_search.h"

#include <array>

#include "files/staged_folder.h"

namespace tools {

namespace {

// A[value] for a last digit, A[32 + value] for one that more digits follow.
constexpr std::string_view kDigits =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";
constexpr size_t kLongestWord = 40;

// Each code page 437 byte as the letters it folds to; empty for a separator.
const std::array<const char*, 256>& Folds() {
  static const std::array<const char*, 256> folds = [] {
    std::array<const char*, 256> table{};
    static const char* const kLetters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                           "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                           "s", "t", "u", "v", "w", "x", "y", "z"};
    static const char* const kDigitNames[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int c = 0; c < 26; ++c) table['a' + c] = table['A' + c] = kLetters[c];
    for (int c = 0; c < 10; ++c) table['0' + c] = kDigitNames[c];
    // 128..165: Ç ü é â ä à å ç ê ë è ï î ì Ä Å É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ á í ó ú ñ Ñ
    static const char* const kAccented[] = {
        "c", "u",     "e",     "a",     "a",     "a",     "a", "c", "e", "e", "e", "i", "i",
        "i", "a",     "a",     "e",     "ae",    "ae",    "o", "o", "o", "u", "u", "y", "o",
        "u", nullptr, nullptr, nullptr, nullptr, nullptr, "a", "i", "o", "u", "n", "n"};
    for (int b = 128; b <= 165; ++b) table[b] = kAccented[b - 128];
    table[225] = "ss";  // ß
    return table;
  }();
  return folds;
}

}  // namespace

void SearchIndex::AddWord(uint32_t document, const std::string& word) {
  if (word.size() < 2 || word.size() > kLongestWord) return;
  std::vector<uint32_t>& documents = words_[word];
  if (documents.empty() || documents.back() != document) documents.push_back(document);
}

void SearchIndex::AddCodePage437(uint32_t document, std::string_view text) {
  const auto& folds = Folds();
  std::string word;
  for (const char c : text) {
    if (const char* fold = folds[static_cast<uint8_t>(c)]) {
      word += fold;
    } else if (!word.empty()) {
      AddWord(document, word);
      word.clear();
    }
  }
  if (!word.empty()) AddWord(document, word);
}

void SearchIndex::AddUtf8(uint32_t document, std::string_view text) {
  std::string ascii;
  for (const char c : text) ascii += static_cast<uint8_t>(c) < 0x80 ? c : ' ';
  AddCodePage437(document, ascii);
}

std::string EncodeDocuments(const std::vector<uint32_t>& documents) {
  std::string out;
  uint32_t previous = 0;
  for (const uint32_t document : documents) {
    uint32_t gap = document - previous;
    previous = document;
    uint32_t values[8];
    int count = 0;
    do {
      values[count++] = gap & 31;
      gap >>= 5;
    } while (gap);
    while (count-- > 1) out += kDigits[32 + values[count]];
    out += kDigits[values[0]];
  }
  return out;
}

uint64_t SearchIndex::Write(files::StagedFolder& site, const std::filesystem::path& folder) const {
  uint64_t bytes = 0;
  std::string shard, file;
  const auto flush = [&] {
    if (shard.empty()) return;
    site.WriteUnsynced(folder / (shard + ".txt"), file);
    bytes += file.size();
    file.clear();
  };
  for (const auto& [word, documents] : words_) {  // in order: one shard after another
    const std::string key = word.substr(0, 2);
    if (key != shard) {
      flush();
      shard = key;
    }
    file += word + "\t" + EncodeDocuments(documents) + "\n";
  }
  flush();
  return bytes;
}

}  // namespace tools
