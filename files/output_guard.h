#pragma once
// What keeps a command from destroying what is not its own. Files are compared as the kernel
// knows them (device and inode), walking a target's own parents up to '/', so no spelling of a
// path (a link, "..", a second mount) gets past, and no check gives up half way: a check that
// can't be completed refuses the output.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/folder_mark.h"

namespace files {

// A file as the kernel knows it.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// An open folder, closed when it goes.
class OpenFolder {
 public:
  // Opens `path` (links followed); throws FileError naming `named` when it can't.
  OpenFolder(const std::filesystem::path& path, const std::filesystem::path& named);
  ~OpenFolder();
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  int Fd() const { return fd_; }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// Throws FileError (naming `named`) when the folder open as `parent` is one zintool never
// writes in: /proc, /sys and the like.
void RequireOrdinaryFolder(const OpenFolder& parent, const std::filesystem::path& named);

// Throws FileError naming both unless writing `name` in `parent` leaves every input alone: the
// file there (when there is one) is none of `inputs` and lies in no input folder.
void RequireNotAnInput(const OpenFolder& parent, const std::string& name,
                       const std::filesystem::path& named,
                       const std::vector<std::filesystem::path>& inputs);
// The same for a path.
void RequireNotAnInput(const std::filesystem::path& output,
                       const std::vector<std::filesystem::path>& inputs);

// A lock beside a target (".zintool-lock-NAME"), held while a run writes it: a second run on the
// same target fails at once ("another zintool is writing TARGET"). Released on every way out,
// signals included; one a killed run left is taken over, with a note.
class TargetLock {
 public:
  TargetLock(const OpenFolder& parent, const std::string& name, const std::filesystem::path& named);
  ~TargetLock();
  TargetLock(const TargetLock&) = delete;
  TargetLock& operator=(const TargetLock&) = delete;

 private:
  int parent_ = -1;
  std::string name_;
  int fd_ = -1;
  struct Registration;
  std::unique_ptr<Registration> registered_;
};

// Where notes go ("took over the lock ..."): standard error unless a program says otherwise.
void SetNoteSink(std::function<void(const std::string&)> sink);
void Note(const std::string& text);

// The state of a folder target, checked under its lock: what is there now, and what --force
// may replace. Throws FileError naming `named` when the folder may not be replaced whole: it
// is '/', $HOME, the current folder or a folder any of them lies in, holds an input, is
// read-only, or is not empty and not (with `force`) a folder of `kind` exactly as zintool
// wrote it.
struct FolderTarget {
  bool exists = false;
  FileId id;
  // Every entry inside as it was when checked (relative path -> inode, size, mtime), to see
  // at the swap that nothing changed.
  std::vector<std::string> snapshot;
  std::optional<FolderMark> mark;  // what the folder's mark listed, when the tool owns it
};
// `earlier`: the same check a moment before; when the folder is the one it found, entry for
// entry as its snapshot lists them, its ownership stands and the files are not read again.
FolderTarget CheckFolderTarget(const OpenFolder& parent, const std::string& name,
                               const std::filesystem::path& named, FolderKind kind,
                               const std::vector<std::filesystem::path>& inputs, bool force,
                               const FolderTarget* earlier = nullptr);
// The snapshot of the folder `name` in `parent` now, as CheckFolderTarget takes it.
std::vector<std::string> SnapshotFolder(int parent, const std::string& name);

// Throws FileError (naming `named`) unless the entry `name` in `parent` may be replaced by a
// regular file: it does not exist, or it is a regular file that is not read-only, not a program
// that is running and not this tool itself. Gives its id when it exists.
std::optional<FileId> CheckFileTarget(const OpenFolder& parent, const std::string& name,
                                      const std::filesystem::path& named);

std::optional<FileId> IdAt(int parent, const std::string& name);

}  // namespace files
