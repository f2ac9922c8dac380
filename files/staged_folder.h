#pragma once
// A folder written whole or not at all: the files go into a temporary folder beside the target,
// which takes the target's place once they are all there, with a mark (files/folder_mark.h)
// listing every file written. A target that exists is taken only when it is an empty folder, or
// with `force` a folder of the same kind that zintool wrote and nobody changed since; never '/',
// $HOME, the current folder or a folder any of them lies in, nor a folder that holds an input.
// The target's folder is held open from the first check, a lock beside the target keeps a
// second run off it, and at the swap the target must still be the folder that was checked, or
// the swap is undone. A folder that is replaced keeps its permissions. A signal removes the
// temporary folder; one a killed run left goes later.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/content_hash.h"
#include "files/folder_mark.h"
#include "files/output_guard.h"
#include "files/temporaries.h"

namespace files {

class StagedFolder {
 public:
  StagedFolder(const std::filesystem::path& target, FolderKind kind, bool force,
               const std::vector<std::filesystem::path>& inputs = {});
  ~StagedFolder();
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;

  // Where to write the files for now.
  const std::filesystem::path& Path() const { return staging_; }
  // Writes `relative` in the folder (its folders made as needed), synced; a failure names the
  // target's file, not the temporary one.
  void Write(const std::filesystem::path& relative, std::span<const uint8_t> bytes);
  void Write(const std::filesystem::path& relative, const std::string& text);
  // Runs `write` on the temporary path of `relative`, naming the target's file in a failure.
  void WriteWith(const std::filesystem::path& relative,
                 const std::function<void(const std::filesystem::path&)>& write);
  // Writes `relative` as a new file, its folders made as needed, without syncing it: for many
  // files at once, made durable together by Commit. A failure names the target's file.
  void WriteUnsynced(const std::filesystem::path& relative, std::span<const uint8_t> bytes);
  void WriteUnsynced(const std::filesystem::path& relative, const std::string& text);

  // The folder being replaced, as its mark lists it: only when the tool owns it (with `force`),
  // else nothing. For updates that keep what did not change.
  const std::optional<FolderMark>& Previous() const { return previous_; }
  // Takes `relative` over from the folder being replaced, unchanged (a second link to the same
  // file, or a copy). Throws unless Previous() lists it and it is still there.
  void Keep(const std::filesystem::path& relative);
  // The bytes of `relative` in the folder being replaced, when Previous() lists it as a file of
  // at most `cap` bytes and it still holds exactly the listed bytes; nothing otherwise.
  std::optional<std::vector<uint8_t>> ReadPrevious(const std::filesystem::path& relative,
                                                   size_t cap) const;

  // Marks the folder, syncs it, and swaps it in.
  void Commit();

 private:
  void Record(const std::filesystem::path& relative, std::span<const uint8_t> bytes);

  std::filesystem::path named_, target_, staging_;
  std::string name_, stagingName_;
  FolderKind kind_;
  std::optional<OpenFolder> parent_;
  std::optional<TargetLock> lock_;
  FolderTarget checked_;
  std::optional<FolderMark> previous_;
  std::map<std::string, FileDigest> digests_;  // of what was written from memory
  Temporary registered_;
  bool committed_ = false;
};

}  // namespace files
