#pragma once
// A folder written whole or not at all: the files go into a temporary folder beside the target,
// which is renamed into place once they are all there. A target that exists is taken only when
// it is an empty folder, or any folder with `force` (then it is replaced whole).
#include <filesystem>

namespace tools {

class StagedFolder {
 public:
  StagedFolder(const std::filesystem::path& target, bool force);
  ~StagedFolder();
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;

  // Where to write the files for now.
  const std::filesystem::path& Path() const { return staging_; }
  void Commit();

 private:
  std::filesystem::path named_, target_, staging_;
  bool committed_ = false;
};

}  // namespace tools
