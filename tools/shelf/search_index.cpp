#include "tools/shelf/search_index.h"

#include <algorithm>
#include <array>
#include <map>

namespace shelf {

namespace {

// A[value] for a last digit, A[32 + value] for one that more digits follow.
constexpr std::string_view kDigits =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";
constexpr size_t kLongestWord = 40;
constexpr uint32_t kBlocks = 32;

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

constexpr size_t kPieceBytes = 64 * 1024;

}  // namespace

void IssueWords::Add(std::string_view word, int block) {
  if (word.size() < 2 || word.size() > kLongestWord) return;
  const uint32_t bit = uint32_t{1} << block;
  if (const auto known = blocks_.find(word); known != blocks_.end()) {
    known->second |= bit;
    return;
  }
  if (pieces_.empty() || used_ + word.size() > kPieceBytes) {
    pieces_.push_back(std::make_unique<char[]>(kPieceBytes));
    used_ = 0;
  }
  char* kept = pieces_.back().get() + used_;
  std::copy(word.begin(), word.end(), kept);
  used_ += word.size();
  blocks_.emplace(std::string_view(kept, word.size()), bit);
}

void AddCodePage437(IssueWords& words, int block, std::string_view text) {
  const auto& folds = Folds();
  char word[2 * kLongestWord + 2];  // a letter folds to two at most
  size_t length = 0;
  for (const char c : text) {
    if (const char* fold = folds[static_cast<uint8_t>(c)]) {
      for (; *fold; ++fold) {
        if (length < sizeof word) word[length] = *fold;
        ++length;
      }
    } else if (length > 0) {
      if (length <= kLongestWord) words.Add({word, length}, block);
      length = 0;
    }
  }
  if (length > 0 && length <= kLongestWord) words.Add({word, length}, block);
}

void AddUtf8(IssueWords& words, int block, std::string_view text) {
  std::string ascii;
  for (const char c : text) ascii += static_cast<uint8_t>(c) < 0x80 ? c : ' ';
  AddCodePage437(words, block, ascii);
}

void SearchIndex::Add(uint32_t issue, const IssueWords& words) {
  for (const auto& [word, blocks] : words.Blocks()) {
    auto known = words_.find(word);
    if (known == words_.end())
      known = words_.emplace(std::string(word), std::vector<uint32_t>()).first;
    std::vector<uint32_t>& documents = known->second;
    for (uint32_t n = 0; n < kBlocks; ++n) {
      if (blocks & (uint32_t{1} << n)) documents.push_back(issue * kBlocks + n);
    }
  }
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

void SearchIndex::ForEachPart(
    const std::function<void(const std::string&, const std::string&)>& part) const {
  // Each word's line, grouped by its first two letters, the words in order.
  std::map<std::string, std::map<std::string, std::string>> byPrefix;
  for (const auto& [word, documents] : words_) {
    byPrefix[word.substr(0, 2)][word] = word + "\t" + EncodeDocuments(documents) + "\n";
  }
  for (const auto& [prefix, lines] : byPrefix) {
    size_t bytes = 0;
    for (const auto& [word, line] : lines) bytes += line.size();
    std::string file;
    if (bytes <= kMostPartBytes) {
      for (const auto& [word, line] : lines) file += line;
      part(prefix + ".txt", file);
      continue;
    }
    // Too large: the longer words by their third letter, each group a part of its own.
    std::string thirds, longer, third;
    const auto flush = [&] {
      if (!longer.empty()) part(prefix + third + ".txt", longer);
      longer.clear();
    };
    for (const auto& [word, line] : lines) {
      if (word.size() == 2) {
        file += line;
        continue;
      }
      if (word.substr(2, 1) != third) {
        flush();
        third = word.substr(2, 1);
        thirds += third;
      }
      longer += line;
    }
    flush();
    part(prefix + ".txt", file + "+" + thirds + "\n");
  }
}

}  // namespace shelf
