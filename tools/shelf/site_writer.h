#pragma once
// The shelf's files going into its staged folder, each file written only when the site being
// replaced (an update) does not hold the same bytes there already, and kept from it when it does;
// every file's content hash known, for the worker's name of the build.
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace files {
class StagedFolder;
}  // namespace files

namespace shelf {

class SiteWriter {
 public:
  explicit SiteWriter(files::StagedFolder& staged) : staged_(staged) {}

  void Put(const std::string& relative, std::span<const uint8_t> bytes);
  void Put(const std::string& relative, const std::string& text);
  // Copies the file at `from`, a piece at a time (memory stays small whatever its size).
  void Copy(const std::string& relative, const std::filesystem::path& from);
  // Keeps all of `relatives` from the site being replaced when it lists every one of them;
  // false (and nothing kept) when it does not.
  bool KeepAll(const std::vector<std::string>& relatives);

  // Each file's content hash by its path, so far.
  const std::map<std::string, std::string>& Hashes() const { return hashes_; }
  size_t Written() const { return written_; }
  size_t Kept() const { return kept_; }

 private:
  // True when the site being replaced holds these bytes at `relative`; keeps them.
  bool KeepSame(const std::string& relative, uint64_t size, const std::string& hash);

  files::StagedFolder& staged_;
  std::map<std::string, std::string> hashes_;
  size_t written_ = 0, kept_ = 0;
};

}  // namespace shelf
