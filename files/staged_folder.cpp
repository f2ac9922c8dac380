/*
 * Builds a replacement folder beside its target and swaps it in at Commit. The constructor
 * resolves the target's name and holding folder, checks the target before taking the TargetLock
 * and again under it, clears temporaries left by dead runs, and creates a registered temporary
 * folder. Write, WriteUnsynced, WriteWith and Keep fill that folder and record each file's size
 * and hash in digests_, and ReadPrevious reads from the old folder only what its mark vouches for.
 * Commit writes the mark, syncs, and moves the folder into place, undoing the move when the target
 * is not the folder that was checked.
 */
#include "files/staged_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/descriptor.h"
#include "files/file_io.h"

namespace files {

namespace fs = std::filesystem;

namespace {

// O_EXCL fails when anything already has the name and O_NOFOLLOW refuses a link there, so bytes
// never land in an existing file; short writes loop and EINTR retries.
void WriteNew(const fs::path& at, std::span<const uint8_t> bytes, bool sync) {
  const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) throw FileError(at, "create", std::strerror(errno));
  size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<size_t>(put);
  }
  if (!error && sync && ::fsync(fd) != 0) error = errno;
  // A close error counts only when nothing failed earlier, so the first failure is the one named.
  if (::close(fd) != 0 && !error) error = errno;
  if (error) throw FileError(at, "write", std::strerror(error));
}

}  // namespace

StagedFolder::StagedFolder(const fs::path& target, FolderKind kind, bool force,
                           const std::vector<fs::path>& inputs)
    : named_(target), kind_(kind) {
  // A trailing slash leaves no filename, so "site/" becomes "site" by taking its parent path.
  fs::path named = fs::absolute(WriteTarget(target));
  if (!named.has_filename()) named = named.parent_path();  // "site/"
  name_ = named.filename().string();
  // Here the whole path is resolved, so "/a/b/.." gives the name "a"; when it resolves to '/', the
  // name stays empty and is refused below.
  if (name_.empty() || name_ == "." || name_ == "..") {
    // "." and ".." name folders that hold the current one: refused by name, checked below too.
    target_ = fs::weakly_canonical(named);
    name_ = target_.filename().string();
  } else {
    // The folder that holds it as the system finds it: ".." after a link leads out of the
    // link's target, as it does for every other program, not back out of the link.
    target_ = fs::weakly_canonical(named.parent_path()) / name_;
  }
  if (name_.empty()) throw FileError(named_, "write the folder", "it is the root folder");
  std::error_code error;
  fs::create_directories(target_.parent_path(), error);
  if (error) throw FileError(target_.parent_path(), "create the folder", error.message());
  // Every later step works relative to this open folder, so a change to the path above it cannot
  // redirect the lock, the temporary folder or the swap.
  parent_.emplace(target_.parent_path(), named_);
  RequireOrdinaryFolder(*parent_, named_);
  // The plain reasons before the lock, then all of them again under it; the files' contents are
  // read the first time only, unless the folder changed in between (as the swap sees changes).
  const FolderTarget unlocked = CheckFolderTarget(*parent_, name_, named_, kind, inputs, force);
  // The lock sits between the two checks, so the second one sees the target while no other run can
  // change it.
  lock_.emplace(*parent_, name_, named_);
  checked_ = CheckFolderTarget(*parent_, name_, named_, kind, inputs, force, &unlocked);
  // The old mark is kept only when the check granted ownership; Keep and ReadPrevious rely on
  // nothing else.
  previous_ = checked_.mark;
  RemoveLeftTemporaries(parent_->Fd());
  stagingName_ = TemporaryName();
  staging_ = target_.parent_path() / stagingName_;
  // Registered first (the name is this run's alone), so no signal leaves it behind.
  registered_ = Temporary(staging_, true);
  // Created at 0700, private until fchmodat gives it the final mode.
  if (::mkdirat(parent_->Fd(), stagingName_.c_str(), 0700) != 0) {
    throw FileError(named_, "create a folder beside it", std::strerror(errno));
  }
  // A folder that is replaced keeps its permissions (a private one stays private).
  mode_t mode = 0777 & ~CurrentUmask();
  // Umask 022 gives 0755 for a new folder; a replaced folder's own bits, set-id and sticky
  // included, are copied instead.
  struct stat info {};
  if (checked_.exists && ::fstatat(parent_->Fd(), name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISDIR(info.st_mode)) {
    mode = info.st_mode & 07777;
  }
  ::fchmodat(parent_->Fd(), stagingName_.c_str(), mode, 0);
}

// After Commit, stagingName_ names the old folder, which Commit removes itself.
StagedFolder::~StagedFolder() {
  if (committed_ || stagingName_.empty()) return;
  RemoveTreeAt(parent_->Fd(), stagingName_.c_str());
}

void StagedFolder::Record(const fs::path& relative, std::span<const uint8_t> bytes) {
  // Keyed by the forward-slash form, as Keep and ReadPrevious look names up; a second write of a
  // path replaces its entry.
  digests_[relative.generic_string()] = {bytes.size(), ContentHash(bytes)};
}

void StagedFolder::WriteWith(const fs::path& relative,
                             const std::function<void(const fs::path&)>& write) {
  std::error_code made;
  fs::create_directories((staging_ / relative).parent_path(), made);
  if (made) {
    throw FileError((named_ / relative).parent_path(), "create the folder", made.message());
  }
  try {
    write(staging_ / relative);
  } catch (const FileError& e) {
    // The action and reason survive, the path becomes the target's file; exceptions other than
    // FileError pass through unchanged.
    throw FileError(named_ / relative, e.Doing().empty() ? "write" : e.Doing(), e.Reason());
  }
}

void StagedFolder::Write(const fs::path& relative, std::span<const uint8_t> bytes) {
  WriteWith(relative, [&](const fs::path& at) { WriteNew(at, bytes, true); });
  // Recorded only after the write succeeded, so no digest is listed for a failed file.
  Record(relative, bytes);
}

void StagedFolder::Write(const fs::path& relative, const std::string& text) {
  Write(relative, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void StagedFolder::WriteUnsynced(const fs::path& relative, std::span<const uint8_t> bytes) {
  WriteWith(relative, [&](const fs::path& at) { WriteNew(at, bytes, false); });
  Record(relative, bytes);
}

void StagedFolder::WriteUnsynced(const fs::path& relative, const std::string& text) {
  WriteUnsynced(relative, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void StagedFolder::Keep(const fs::path& relative) {
  const std::string key = relative.generic_string();
  const auto listed = previous_ ? previous_->files.find(key) : decltype(previous_->files.end()){};
  if (!previous_ || listed == previous_->files.end() || listed->second.folder) {
    throw FileError(named_ / relative, "keep it", "the folder being replaced has no such file");
  }
  std::error_code made;
  fs::create_directories((staging_ / relative).parent_path(), made);
  if (made) throw FileError((named_ / relative).parent_path(), "create the folder", made.message());
  const std::string from = (fs::path(name_) / relative).string();
  const std::string to = (fs::path(stagingName_) / relative).string();
  // A hard link shares the old file's inode, so nothing is copied; when linkat fails, copy_file is
  // tried. Either way the digest comes from the old mark.
  if (::linkat(parent_->Fd(), from.c_str(), parent_->Fd(), to.c_str(), 0) != 0) {
    std::error_code copied;
    fs::copy_file(target_ / relative, staging_ / relative, copied);
    if (copied) throw FileError(named_ / relative, "keep it", copied.message());
  }
  digests_[key] = {listed->second.size, listed->second.hash};
}

std::optional<std::vector<uint8_t>> StagedFolder::ReadPrevious(const fs::path& relative,
                                                               size_t cap) const {
  // Each miss gives nothing rather than an error: no mark, an unlisted path, a folder, a size over
  // `cap`, an unreadable file, or bytes not matching the mark.
  if (!previous_) return std::nullopt;
  const auto listed = previous_->files.find(relative.generic_string());
  if (listed == previous_->files.end() || listed->second.folder || listed->second.size > cap) {
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadWhole(target_ / relative, cap);
  } catch (const FileError&) {
    return std::nullopt;
  }
  if (bytes.size() != listed->second.size || ContentHash(bytes) != listed->second.hash) {
    return std::nullopt;
  }
  return bytes;
}

void StagedFolder::Commit() {
  // The mark lists everything in the folder: what was written from memory by its hash then,
  // anything written to Path() directly hashed now.
  const FolderMark mark = ListFolder(staging_, kind_, named_, digests_);
  const std::string text = FormatMark(mark);
  WriteNew(staging_ / kFolderMark, {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
           false);
  {
    const int dir =
        ::openat(parent_->Fd(), stagingName_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // syncfs flushes the file system holding the temporary folder, covering every unsynced file
    // and the mark at once; errno is taken before close.
    const int failed = dir < 0 || ::syncfs(dir) != 0 ? errno : 0;
    if (dir >= 0) ::close(dir);
    if (failed) throw FileError(named_, "write the folder to disk", std::strerror(failed));
  }

  const int folder = parent_->Fd();
  const char* staged = stagingName_.c_str();
  const char* name = name_.c_str();
  const std::string changed =
      "it changed while zintool was writing it (another folder took its place, or a file in it "
      "changed); nothing was replaced";
  // RENAME_NOREPLACE fails with EEXIST if a folder appeared since the check; on EINVAL, for a file
  // system without the flag, a plain rename is used only when IdAt still finds nothing there.
  if (!checked_.exists) {
    if (::renameat2(folder, staged, folder, name, RENAME_NOREPLACE) != 0) {
      if (errno == EEXIST) {
        throw FileError(
            named_, "move the folder into place",
            "a folder appeared there while zintool was writing it; nothing was replaced");
      }
      if (errno != EINVAL || IdAt(folder, name_) || ::renameat(folder, staged, folder, name) != 0) {
        throw FileError(named_, "move the folder into place", std::strerror(errno));
      }
    }
  } else if (::renameat2(folder, staged, folder, name, RENAME_EXCHANGE) == 0) {
    // The old folder is now where the new one was: it must be the one checked, as it was.
    const auto out = IdAt(folder, stagingName_);
    if (!out || !(*out == checked_.id) ||
        SnapshotFolder(folder, stagingName_) != checked_.snapshot) {
      ::renameat2(folder, staged, folder, name, RENAME_EXCHANGE);
      throw FileError(named_, "replace the folder", changed);
    }
  } else {
    // Without the exchange there is a moment with no folder at the name; each failure after the
    // move aside renames the old folder back.
    if (errno != EINVAL) throw FileError(named_, "replace the folder", std::strerror(errno));
    // A file system without the exchange: the old folder goes aside first, checked there.
    const std::string aside = TemporaryName();
    if (::renameat(folder, name, folder, aside.c_str()) != 0) {
      throw FileError(named_, "move the old folder aside", std::strerror(errno));
    }
    const auto out = IdAt(folder, aside);
    if (!out || !(*out == checked_.id) || SnapshotFolder(folder, aside) != checked_.snapshot) {
      ::renameat(folder, aside.c_str(), folder, name);
      throw FileError(named_, "replace the folder", changed);
    }
    if (::renameat(folder, staged, folder, name) != 0) {
      // Saved because the rename back would overwrite errno.
      const int failed = errno;
      ::renameat(folder, aside.c_str(), folder, name);
      throw FileError(named_, "move the folder into place", std::strerror(failed));
    }
    stagingName_ = aside;
  }
  // The registered path now holds nothing or the old folder, removed below, so the signal handler
  // need not remove it.
  committed_ = true;
  registered_.Release();
  if (checked_.exists) RemoveTreeAt(folder, stagingName_.c_str());  // the old folder
  ::fsync(folder);
}

}  // namespace files
