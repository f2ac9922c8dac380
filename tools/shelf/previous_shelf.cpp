#include "tools/shelf/previous_shelf.h"

#include <array>
#include <string_view>

#include "files/file_io.h"
#include "files/staged_folder.h"
#include "tools/shelf/fill.h"
#include "tools/shelf/search_index.h"

namespace shelf {

namespace {

constexpr size_t kMostListBytes = 64 * files::kMiB;

std::string_view Text(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A page's issue list as ShelfPageIssues writes it, read back: [[NAME, FILE, FOLDER, DATA,
// [TITLES]], ...], each string as written (quotes and escapes).
class IssueList {
 public:
  explicit IssueList(std::string_view text) : text_(text) {}

  bool Read(std::vector<std::array<std::string_view, 4>>& issues) {
    if (!Take('[')) return false;
    if (Take(']')) return End();
    do {
      std::array<std::string_view, 4> issue;
      if (!Take('[')) return false;
      for (std::string_view& field : issue) {
        if (!String(field) || !Take(',')) return false;
      }
      std::string_view title;
      if (!Take('[')) return false;
      do {
        if (!String(title)) return false;
      } while (Take(','));
      if (!Take(']') || !Take(']')) return false;
      issues.push_back(issue);
    } while (Take(','));
    return Take(']') && End();
  }

 private:
  void Space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n')) ++at_;
  }
  bool Take(char c) {
    Space();
    if (at_ == text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  bool String(std::string_view& string) {
    Space();
    if (at_ == text_.size() || text_[at_] != '"') return false;
    const size_t from = at_++;
    while (at_ < text_.size() && text_[at_] != '"') at_ += text_[at_] == '\\' ? 2 : 1;
    if (at_ >= text_.size()) return false;
    string = text_.substr(from, ++at_ - from);
    return true;
  }
  bool End() {
    Space();
    return at_ == text_.size();
  }

  std::string_view text_;
  size_t at_ = 0;
};

std::string Unquoted(std::string_view string) {
  return std::string(string.substr(1, string.size() - 2));
}

}  // namespace

PreviousShelf::PreviousShelf(const files::StagedFolder& staged, const PageText& page)
    : staged_(staged) {
  const auto& mark = staged.Previous();
  if (!mark) return;
  // The title and the language, as the manifest names them. An escape that stands for any of
  // several characters (\ufffd) can't tell whether they are the same: not the same, then.
  const std::string head = ShelfManifestHead(page);
  const auto manifest = staged.ReadPrevious("manifest.webmanifest", kMostListBytes);
  if (!manifest || !Text(*manifest).starts_with(head) ||
      head.find("\\ufffd") != std::string::npos) {
    return;
  }
  // The issues in their order, a full page of them in each list but the last.
  std::vector<Issue> issues;
  std::map<std::string, uint32_t> byHash;
  for (int number = 1;; ++number) {
    const std::string list = "search/issues-" + std::to_string(number) + ".json";
    if (!mark->files.contains(list)) break;
    const auto bytes = staged.ReadPrevious(list, kMostListBytes);
    std::vector<std::array<std::string_view, 4>> listed;
    if (!bytes || !IssueList(Text(*bytes)).Read(listed) ||
        issues.size() != static_cast<size_t>(number - 1) * kIssuesPerPage) {
      return;
    }
    for (const auto& [name, file, folder, data] : listed) {
      Issue issue{std::string(file), Unquoted(folder), Unquoted(data), {}};
      const auto dataFile = mark->files.find(issue.folder + issue.data);
      if (dataFile != mark->files.end() && !dataFile->second.folder) {
        issue.hash = dataFile->second.hash;
        // Two places with the same data (no shelf of ours has them): neither is taken.
        const auto [at, added] = byHash.emplace(issue.hash, static_cast<uint32_t>(issues.size()));
        if (!added) at->second = SearchIndex::kGone;
      }
      issues.push_back(std::move(issue));
    }
  }
  issues_ = std::move(issues);
  byHash_ = std::move(byHash);
}

std::optional<uint32_t> PreviousShelf::Place(const std::string& hash,
                                             const ShelfEntry& entry) const {
  const auto found = byHash_.find(hash);
  if (found == byHash_.end() || found->second == SearchIndex::kGone) return std::nullopt;
  const Issue& issue = issues_[found->second];
  // The file's name as the list writes it; an escape that stands for several is no match.
  const std::string file = EscapeJson(entry.file);
  if (issue.folder != entry.folder || issue.data != entry.data || issue.file != file ||
      file.find("\\ufffd") != std::string::npos) {
    return std::nullopt;
  }
  return found->second;
}

std::string PreviousShelf::TextHash(uint32_t place) const {
  const auto& files = staged_.Previous()->files;
  const auto text = files.find(issues_[place].folder + "text.html");
  return text == files.end() || text->second.folder ? std::string() : text->second.hash;
}

bool PreviousShelf::TakeWords(SearchIndex& search, const std::vector<uint32_t>& place) const {
  for (const auto& [path, file] : staged_.Previous()->files) {
    if (!path.starts_with("search/") || !path.ends_with(".txt") || file.folder) continue;
    const auto part = staged_.ReadPrevious(path, kMostListBytes);
    if (!part || !search.Take(Text(*part), place)) return false;
  }
  return true;
}

}  // namespace shelf
