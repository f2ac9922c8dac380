#pragma once
// What keeps a command from destroying its own input or a folder it did not make. Files are
// compared as the kernel knows them (device and inode, after following links), so no spelling
// of a path (a link, "..", a second mount of the same file) gets past.
#include <filesystem>
#include <vector>

namespace files {

// The file a tool leaves in every folder it writes whole (extract, new): --force replaces a
// folder that is not empty only when this is in it.
inline constexpr const char* kFolderMark = ".zintool";

// Throws FileError naming both unless writing `output` leaves every input alone: it is none of
// `inputs` nor any file inside an input that is a folder.
void RequireNotAnInput(const std::filesystem::path& output,
                       const std::vector<std::filesystem::path>& inputs);

// Throws FileError unless the folder `target` may be replaced whole by one the tool writes: it
// does not exist; or it is not `/`, $HOME, the current folder or one of its ancestors, holds no
// input, and is empty or (with `force`) holds kFolderMark.
void RequireReplaceableFolder(const std::filesystem::path& target,
                              const std::vector<std::filesystem::path>& inputs, bool force);

// A lock beside a target (".NAME.lock"), held while a run writes it: a second run on the same
// target fails at once with a clear message instead of racing the first.
class TargetLock {
 public:
  // `named` is the target as the user gave it, for the message.
  TargetLock(const std::filesystem::path& target, const std::filesystem::path& named);
  ~TargetLock();
  TargetLock(const TargetLock&) = delete;
  TargetLock& operator=(const TargetLock&) = delete;

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace files
