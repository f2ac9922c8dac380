#pragma once
// A folder written whole or not at all: the files go into a temporary folder beside the target,
// which takes the target's place once they are all there. A target that exists is taken only
// when it is an empty folder, or with `force` a folder zintool wrote (it holds files::kFolderMark,
// which every staged folder gets); never `/`, $HOME, the current folder or a folder it lies in,
// nor a folder that holds one of `inputs`. A lock beside the target keeps a second run off it;
// a signal removes the temporary folder, and a later run removes one a crash left.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <optional>
#include <vector>

#include "files/output_guard.h"
#include "files/temporaries.h"

namespace tools {

class StagedFolder {
 public:
  StagedFolder(const std::filesystem::path& target, bool force,
               const std::vector<std::filesystem::path>& inputs = {});
  ~StagedFolder();
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;

  // Where to write the files for now.
  const std::filesystem::path& Path() const { return staging_; }
  // Writes `relative` in the folder; a failure names the target's file, not the temporary one.
  void Write(const std::filesystem::path& relative, std::span<const uint8_t> bytes);
  void Write(const std::filesystem::path& relative, const std::string& text);
  // Runs `write` on the temporary path of `relative`, naming the target's file in a failure.
  void WriteWith(const std::filesystem::path& relative,
                 const std::function<void(const std::filesystem::path&)>& write);
  // Writes `relative` as a new file, its folders made as needed, without syncing it: for many
  // files at once, made durable together by Sync(). A failure names the target's file.
  void WriteUnsynced(const std::filesystem::path& relative, std::span<const uint8_t> bytes);
  void WriteUnsynced(const std::filesystem::path& relative, const std::string& text);
  // Everything written so far on disk: one sync of the folder's file system.
  void Sync();
  void Commit();

 private:
  std::filesystem::path named_, target_, staging_;
  std::optional<files::TargetLock> lock_;
  files::Temporary registered_;
  bool committed_ = false;
};

}  // namespace tools
