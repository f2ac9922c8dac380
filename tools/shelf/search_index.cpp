/*
 * Builds the shelf's search index. Text is folded to lower-case ASCII words, and each issue's
 * words are gathered in IssueWords with a bitmask of the blocks that hold them. SearchIndex merges
 * those into a map from word to document numbers, and can also take words from an old site's parts
 * with the issues renumbered. Finish sorts the lists, which Holds and ForEachPart need.
 * ForEachPart writes the parts using EncodeDocuments, whose code DecodeDocuments reads back.
 */
#include "tools/shelf/search_index.h"

#include <algorithm>
#include <array>
#include <map>

namespace shelf {

namespace {

// A[value] for a last digit, A[32 + value] for one that more digits follow.
constexpr std::string_view kDigits =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";
// Words longer than this after folding are dropped whole, not cut short.
constexpr size_t kLongestWord = 40;
// Documents per issue: document = issue * 32 + block, so one issue's blocks fit the bits of a
// uint32_t.
constexpr uint32_t kBlocks = 32;

// Each code page 437 byte as the letters it folds to; empty for a separator.
const std::array<const char*, 256>& Folds() {
  // Built once, on first use. Both cases of a letter fold to the lower-case letter, digits fold to
  // themselves, and the accented letters listed fold to ASCII. The null entries, such as the
  // currency signs, and every byte not set here are separators.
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

// `block` must be 0..31 for the shift. A word already known only gains the block's bit. A new word
// is copied into the current piece, and a fresh piece is started when the word would not fit; the
// pieces never move, so the map's string_view keys stay valid.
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
  // Folding can double a run's length, so the buffer allows twice the longest word. Past its end,
  // letters are no longer stored but `length` still counts, so an overlong run is seen and dropped
  // below.
  char word[2 * kLongestWord + 2];  // a letter folds to two at most
  size_t length = 0;
  for (const char c : text) {
    if (const char* fold = folds[static_cast<uint8_t>(c)]) {
      for (; *fold; ++fold) {
        if (length < sizeof word) word[length] = *fold;
        ++length;
      }
    } else if (length > 0) {
      // Example: "Straße" folds to "strasse", length 7, and is added when a separator or the end
      // of the text is reached.
      if (length <= kLongestWord) words.Add({word, length}, block);
      length = 0;
    }
  }
  // The last word, when the text ends without a separator.
  if (length > 0 && length <= kLongestWord) words.Add({word, length}, block);
}

void AddUtf8(IssueWords& words, int block, std::string_view text) {
  std::string ascii;
  // Each byte of a multi-byte character becomes a space, so "café" gives the word "caf".
  for (const char c : text) ascii += static_cast<uint8_t>(c) < 0x80 ? c : ' ';
  AddCodePage437(words, block, ascii);
}

// Example: issue 2 with bits 0 and 3 set adds documents 64 and 67. Documents are appended, so a
// list stays ascending only while issues come in ascending order; Finish sorts the rest.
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

// `documents` must ascend. Example: {5, 40} gives gaps 5 and 35, and 35 = 1 * 32 + 3 is written as
// kDigits[33] then kDigits[3], so the code is "5x3". Eight values are enough because a 32-bit gap
// needs at most seven five-bit digits.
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

bool DecodeDocuments(std::string_view text, std::vector<uint32_t>& documents) {
  // Maps each character of the alphabet back to its value; any other byte is -1 and rejects the
  // text.
  static const std::array<int8_t, 256> values = [] {
    std::array<int8_t, 256> table;
    table.fill(-1);
    for (size_t v = 0; v < kDigits.size(); ++v) {
      table[static_cast<uint8_t>(kDigits[v])] = static_cast<int8_t>(v);
    }
    return table;
  }();
  uint64_t document = 0, gap = 0;
  bool open = false, first = true;
  for (const char c : text) {
    const int value = values[static_cast<uint8_t>(c)];
    if (value < 0) return false;
    // Each digit shifts in five bits; a value of 32 or more marks that more digits follow.
    gap = gap << 5 | (value & 31);
    open = value >= 32;
    if (gap > UINT32_MAX) return false;
    if (open) continue;
    document += gap;
    // A zero gap is allowed only first, for document 0, so the decoded documents strictly ascend.
    // Documents decoded before a failure stay in `documents`.
    if (document > UINT32_MAX || (gap == 0 && !first)) return false;
    documents.push_back(static_cast<uint32_t>(document));
    gap = 0;
    first = false;
  }
  return !open;
}

// Every line must end in '\n', and a word must be 2..40 bytes. Example: document 70 is issue 2,
// block 6; with place[2] = 5 it becomes 5 * 32 + 6 = 166. A word gets an entry only when at least
// one of its documents is kept. On failure, the lines already read stay added.
bool SearchIndex::Take(std::string_view part, const std::vector<uint32_t>& place) {
  std::vector<uint32_t> documents;
  while (!part.empty()) {
    const size_t end = part.find('\n');
    if (end == std::string_view::npos) return false;
    const std::string_view line = part.substr(0, end);
    part.remove_prefix(end + 1);
    if (line.starts_with('+')) continue;  // the names of the parts of longer words
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab < 2 || tab > kLongestWord) return false;
    documents.clear();
    if (!DecodeDocuments(line.substr(tab + 1), documents)) return false;
    const std::string_view word = line.substr(0, tab);
    auto known = words_.find(word);
    for (const uint32_t document : documents) {
      const uint32_t issue = document / kBlocks;
      if (issue >= place.size() || place[issue] == kGone) continue;
      if (known == words_.end()) {
        known = words_.emplace(std::string(word), std::vector<uint32_t>()).first;
      }
      known->second.push_back(place[issue] * kBlocks + document % kBlocks);
    }
  }
  return true;
}

void SearchIndex::Finish() {
  for (auto& [word, documents] : words_) {
    // Sorts only the lists that are out of order, which after plain Adds in ascending issue order
    // is none.
    if (!std::is_sorted(documents.begin(), documents.end())) {
      std::sort(documents.begin(), documents.end());
    }
  }
}

// First counts every document of every word in the issue's range [issue * 32, issue * 32 + 32),
// then checks that each expected word and block is present. Equal counts mean there is nothing
// extra, so both directions match. Every word is scanned, so the cost grows with the whole index.
bool SearchIndex::Holds(uint32_t issue, const IssueWords& words) const {
  size_t held = 0, expected = 0;
  for (const auto& [word, documents] : words_) {
    const auto first = std::lower_bound(documents.begin(), documents.end(), issue * kBlocks);
    const auto last = std::lower_bound(first, documents.end(), (issue + 1) * kBlocks);
    held += static_cast<size_t>(last - first);
  }
  for (const auto& [word, blocks] : words.Blocks()) {
    const auto known = words_.find(word);
    for (uint32_t n = 0; n < kBlocks; ++n) {
      if (!(blocks & (uint32_t{1} << n))) continue;
      ++expected;
      if (known == words_.end() ||
          !std::binary_search(known->second.begin(), known->second.end(), issue * kBlocks + n)) {
        return false;
      }
    }
  }
  return held == expected;
}

void SearchIndex::ForEachPart(
    const std::function<void(const std::string&, const std::string&)>& part) const {
  // Each word's line, grouped by its first two letters, the words in order.
  std::map<std::string, std::map<std::string, std::string>> byPrefix;
  // A word has at least two bytes, so substr(0, 2) is always the full prefix; the inner maps keep
  // the words in order.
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
    // XY.txt keeps the two-letter word's line, if there is one, and then the line that names the
    // split parts.
    part(prefix + ".txt", file + "+" + thirds + "\n");
  }
}

}  // namespace shelf
