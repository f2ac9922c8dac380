/*
 * Checks and a lock that come before anything is written. Files and folders are told apart by
 * FileId, their device and inode, and WithinAt walks up through ".." to learn whether one folder
 * lies inside another. OpenFolder keeps the target's folder open so later checks and the lock work
 * relative to that descriptor, not to a path. TargetLock makes a lock file beside the target, held
 * with flock and registered for removal if the run is interrupted. CheckFileTarget and
 * CheckFolderTarget refuse targets that are not ordinary or that hold the running program, the
 * home folder, the current folder or an input.
 */
#include "files/output_guard.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "files/file_io.h"
#include "files/temporaries.h"

namespace files {

namespace fs = std::filesystem;

namespace {

// A target named out.png is locked through .zintool-lock-out.png in the same folder.
constexpr const char* kLockPrefix = ".zintool-lock-";

// A function-local static, made on first use; until SetNoteSink replaces it, notes go to standard
// error, one per line.
std::function<void(const std::string&)>& NoteSink() {
  static std::function<void(const std::string&)> sink = [](const std::string& text) {
    std::cerr << text << "\n";
  };
  return sink;
}

std::optional<FileId> IdOf(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileId{info.st_dev, info.st_ino};
}

std::optional<FileId> IdOfFd(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return FileId{info.st_dev, info.st_ino};
}

// Whether the folder `folder` is the folder open as `start` or one it lies in, found by walking
// up through ".." to '/'. Nothing when the walk could not be completed.
std::optional<bool> WithinAt(int start, const FileId& folder) {
  // The walk opens a descriptor of its own so it can close it freely and leave `start` open;
  // O_PATH is the fallback when the folder can't be opened for reading.
  int at = ::openat(start, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (at < 0) at = ::openat(start, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (at < 0) return std::nullopt;
  // The walk is bounded at 4096 levels; a deeper one ends with nothing, as does a folder whose
  // identity or parent can't be had.
  for (int depth = 0; depth < 4096; ++depth) {
    const auto id = IdOfFd(at);
    if (!id) break;
    if (*id == folder) {
      ::close(at);
      return true;
    }
    const int up = ::openat(at, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (up < 0) break;
    const auto upId = IdOfFd(up);
    ::close(at);
    at = up;
    if (upId && *upId == *id) {  // '/' is its own parent
      ::close(at);
      return false;
    }
  }
  ::close(at);
  return std::nullopt;
}

// The same from a path (a folder, or a file's folder).
std::optional<bool> Within(const fs::path& path, const FileId& folder) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  fs::path start = path;
  // A file that is itself `folder` counts as within it; otherwise the walk starts from the folder
  // the file is in.
  if (!S_ISDIR(info.st_mode)) {
    if (FileId{info.st_dev, info.st_ino} == folder) return true;
    start = fs::absolute(path).parent_path();
  }
  const int fd = ::open(start.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const auto within = WithinAt(fd, folder);
  ::close(fd);
  return within;
}

[[noreturn]] void Refuse(const fs::path& named, const std::string& doing,
                         const std::string& reason) {
  throw FileError(named, doing, reason);
}

}  // namespace

void SetNoteSink(std::function<void(const std::string&)> sink) {
  NoteSink() = std::move(sink);
}
void Note(const std::string& text) {
  NoteSink()(text);
}

// AT_SYMLINK_NOFOLLOW gives a link's own identity, so a link put in place of a file has an id
// other than the file's.
std::optional<FileId> IdAt(int parent, const std::string& name) {
  struct stat info {};
  if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return FileId{info.st_dev, info.st_ino};
}

OpenFolder::OpenFolder(const fs::path& path, const fs::path& named) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Without read permission the folder is opened with O_PATH instead, so it can still serve as the
  // base of the *at calls.
  if (fd_ < 0 && errno == EACCES) fd_ = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throw FileError(named, "write", std::strerror(errno));
}

OpenFolder::~OpenFolder() {
  if (fd_ >= 0) ::close(fd_);
}

void RequireOrdinaryFolder(const OpenFolder& parent, const fs::path& named) {
  struct statfs info {};
  if (::fstatfs(parent.Fd(), &info) != 0) Refuse(named, "write", std::strerror(errno));
  // The type of file system the open folder lies on decides; these cases are the kernel's own
  // pseudo file systems.
  switch (static_cast<unsigned long>(info.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case SECURITYFS_MAGIC:
    case BPF_FS_MAGIC:
      Refuse(named, "write",
             "it is in a folder of the system's own (/proc, /sys), which zintool never writes");
    default:
      break;
  }
}

void RequireNotAnInput(const OpenFolder& parent, const std::string& name, const fs::path& named,
                       const std::vector<fs::path>& inputs) {
  struct stat target {};
  // Here the name is followed through links, and a target that can't be looked up is let through.
  if (::fstatat(parent.Fd(), name.c_str(), &target, 0) != 0) return;  // a new file: nobody's
  const FileId written{target.st_dev, target.st_ino};
  for (const fs::path& input : inputs) {
    struct stat info {};
    if (input.empty() || ::stat(input.c_str(), &info) != 0) continue;
    const FileId id{info.st_dev, info.st_ino};
    if (id == written)
      Refuse(named, "write", "it is " + Shown(input) + ", an input of this command");
    // Only a folder input can hold the target; a file input was settled by the identity test
    // above.
    if (!S_ISDIR(info.st_mode)) continue;
    const int fd = ::openat(parent.Fd(), name.c_str(), O_PATH | O_CLOEXEC);
    std::optional<bool> within;
    // When the target is a folder the walk starts from it, otherwise from the folder it is in;
    // either way it asks whether that lies inside the input folder.
    if (S_ISDIR(target.st_mode) && fd >= 0) {
      within = WithinAt(fd, id);
    } else {
      within = WithinAt(parent.Fd(), id);
    }
    if (fd >= 0) ::close(fd);
    // An answer that can't be had refuses the write just as a yes does.
    if (!within) {
      Refuse(named, "write",
             "can't tell whether it lies inside " + Shown(input) + ", an input of this command");
    }
    if (*within) {
      Refuse(named, "write", "it is a file inside " + Shown(input) + ", an input of this command");
    }
  }
}

void RequireNotAnInput(const fs::path& output, const std::vector<fs::path>& inputs) {
  const fs::path target = WriteTarget(output);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return;  // nothing there yet: nothing to overwrite
  OpenFolder parent(folder, output);
  RequireNotAnInput(parent, target.filename().string(), output, inputs);
}

struct TargetLock::Registration {
  Temporary temporary;
};

namespace {

// The signals that remove temporaries held back while it lives: a lock made is registered
// before one of them can end the run, and the handler then removes it.
class SignalsHeld {
 public:
  // The four signals are blocked only in the calling thread and only while the object lives; one
  // that arrives meanwhile stays pending and is delivered once the old mask is restored, after the
  // lock is registered.
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &kept_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &kept_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t kept_;
};

}  // namespace

TargetLock::TargetLock(const OpenFolder& parent, const std::string& name, const fs::path& named)
    : parent_(parent.Fd()), name_(kLockPrefix + name) {
  // A lock file is removed by whoever held it; a run that opened it before that tries again on
  // the new one, so two runs never both hold a lock.
  const auto busy = [&] {
    return FileError(
        named, "write",
        "another zintool is writing " + Shown(named) + " now; try again when it is done");
  };
  // Between making the lock and registering it, a signal would leave it behind.
  const SignalsHeld held;
  // Each attempt either creates the lock file or opens the one already there; after 100 attempts
  // that each lost a race, the target counts as busy.
  for (int attempt = 0; attempt < 100; ++attempt) {
    bool made = true;
    fd_ =
        ::openat(parent_, name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0 && errno == EEXIST) {
      made = false;
      // O_NONBLOCK keeps a FIFO of that name from stalling the open, and O_NOFOLLOW makes a link
      // of that name fail instead of being followed.
      fd_ = ::openat(parent_, name_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd_ < 0 && errno == ENOENT) continue;  // its holder just removed it
    }
    if (fd_ < 0) throw FileError(named, "lock it for writing", std::strerror(errno));
    struct stat held {};
    if (::fstat(fd_, &held) != 0 || !S_ISREG(held.st_mode)) {
      ::close(fd_);
      fd_ = -1;
      throw FileError(named, "lock it for writing",
                      "zintool did not make " + name_ + " beside it; remove it if it is not yours");
    }
    // A lock that another live run holds fails at once with EWOULDBLOCK, since only one open file
    // can hold the exclusive lock.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd_);
      fd_ = -1;
      if (error == EWOULDBLOCK) throw busy();
      throw FileError(named, "lock it for writing", std::strerror(error));
    }
    // The lock is held, but its holder may have removed the name after this run opened it; the
    // lock counts only if the name still leads to the locked file.
    const auto now = IdAt(parent_, name_);
    if (!now || !(*now == FileId{held.st_dev, held.st_ino})) {
      ::close(fd_);  // removed or replaced meanwhile: take the one there now
      fd_ = -1;
      continue;
    }
    // A lock file left by a run that ended: one in the tool's own form is taken over with a note,
    // an empty one silently, and any other content means the file is not one the tool made.
    if (!made) {
      char text[128] = {};
      const ssize_t got = ::pread(fd_, text, sizeof text - 1, 0);
      int pid = 0;
      char boot[16] = {};
      if (got > 0 && std::sscanf(text, "zintool lock pid %d boot %8s", &pid, boot) == 2) {
        Note("zintool: note: took over the lock on " + Shown(named) + " that zintool process " +
             std::to_string(pid) + " left when it ended");
      } else if (got != 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
        throw FileError(
            named, "lock it for writing",
            "zintool did not make " + name_ + " beside it; remove it if it is not yours");
      }
    }
    char text[128];
    // For example "zintool lock pid 4242 boot " followed by what BootId gives; the file is emptied
    // first so no tail of an older, longer text stays.
    const int length = std::snprintf(text, sizeof text, "zintool lock pid %d boot %s\n",
                                     static_cast<int>(::getpid()), BootId().c_str());
    // On failure the lock file is removed before the throw, so no half-written lock is left for
    // another run.
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, text, static_cast<size_t>(length), 0) != length) {
      const int error = errno;
      ::unlinkat(parent_, name_.c_str(), 0);
      ::close(fd_);
      fd_ = -1;
      throw FileError(named, "lock it for writing", std::strerror(error));
    }
    // Removed by the signal handler too, so no interrupted run leaves it behind.
    registered_ = std::make_unique<Registration>();
    char where[64];
    // The folder's path is read back from its descriptor, so the registered path is where the lock
    // really is; when that can't be read, nothing is registered.
    std::snprintf(where, sizeof where, "/proc/self/fd/%d", parent_);
    std::error_code error;
    const fs::path folder = fs::read_symlink(where, error);
    if (!error) registered_->temporary = Temporary(folder / name_, false);
    return;
  }
  throw busy();
}

TargetLock::~TargetLock() {
  if (fd_ < 0) return;
  ::unlinkat(parent_, name_.c_str(), 0);
  if (registered_) registered_->temporary.Release();
  ::close(fd_);
}

// Each entry becomes one line such as "a/b 1234 10 5.000000007 100644": path, inode, size,
// modification time and octal mode, so a change to any of these gives a different snapshot.
std::vector<std::string> SnapshotFolder(int parent, const std::string& name) {
  std::vector<std::string> entries;
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // A name that is not a folder, or is a link (O_NOFOLLOW), gives this single line instead of a
  // listing.
  if (fd < 0) return {"(gone)"};
  const auto walk = [&](auto&& self, int folder, const std::string& prefix, int depth) -> void {
    // fdopendir takes over the descriptor and closedir later closes it; when fdopendir fails, the
    // descriptor is closed here.
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
      ::close(folder);
      entries.push_back(prefix + "(unreadable)");
      return;
    }
    while (const dirent* entry = ::readdir(listing)) {
      const std::string entryName = entry->d_name;
      if (entryName == "." || entryName == "..") continue;
      struct stat info {};
      if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      char line[96];
      std::snprintf(line, sizeof line, " %llu %llu %lld.%09ld %o",
                    static_cast<unsigned long long>(info.st_ino),
                    static_cast<unsigned long long>(info.st_size),
                    static_cast<long long>(info.st_mtim.tv_sec), info.st_mtim.tv_nsec,
                    static_cast<unsigned>(info.st_mode));
      entries.push_back(prefix + entryName + line);
      // Links are listed but not entered, and the walk goes no deeper than 64 levels.
      if (S_ISDIR(info.st_mode) && depth < 64) {
        const int inner = ::openat(::dirfd(listing), entry->d_name,
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner >= 0) self(self, inner, prefix + entryName + "/", depth + 1);
      }
    }
    ::closedir(listing);
  };
  walk(walk, fd, "", 0);
  // Sorting makes two snapshots of the same contents equal whatever order readdir gave.
  std::sort(entries.begin(), entries.end());
  return entries;
}

FolderTarget CheckFolderTarget(const OpenFolder& parent, const std::string& name,
                               const fs::path& named, FolderKind kind,
                               const std::vector<fs::path>& inputs, bool force,
                               const FolderTarget* earlier) {
  const std::string doing = "write the folder";
  FolderTarget target;
  struct stat info {};
  // A target that does not exist comes back with exists false, since nothing there can be lost.
  if (::fstatat(parent.Fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return target;
    Refuse(named, doing, std::strerror(errno));
  }
  if (S_ISLNK(info.st_mode)) Refuse(named, doing, "it became a link while zintool was at work");
  if (!S_ISDIR(info.st_mode)) Refuse(named, doing, std::strerror(ENOTDIR));
  target.exists = true;
  target.id = {info.st_dev, info.st_ino};
  if (const auto root = IdOf("/"); root && *root == target.id)
    Refuse(named, doing, "it is the root folder");
  // A home folder that does not exist (HOME=/nonexistent, as system users have) can't be lost.
  std::error_code noHome;
  if (const char* home = std::getenv("HOME"); home && *home && fs::exists(home, noHome)) {
    const auto within = Within(home, target.id);
    if (!within) Refuse(named, doing, "can't tell whether your home folder lies in it");
    if (*within) Refuse(named, doing, "it is your home folder or a folder it lies in");
  }
  {
    // A folder that holds the current folder is refused, and so is one where that can't be told.
    const auto within = Within(fs::current_path(), target.id);
    if (!within || *within) {
      Refuse(named, doing,
             "it is the current folder or one of the folders it lies in; name a new folder");
    }
  }
  for (const fs::path& input : inputs) {
    if (input.empty()) continue;
    struct stat inputInfo {};
    if (::stat(input.c_str(), &inputInfo) != 0) continue;  // its own read will say why
    // Within asks whether the input, a file or a folder, is the target or lies in it.
    const auto within = Within(input, target.id);
    if (!within) Refuse(named, doing, "can't tell whether it holds " + Shown(input) + ", an input");
    if (*within) Refuse(named, doing, "it holds " + Shown(input) + ", an input of this command");
  }
  if ((info.st_mode & 0222) == 0) {
    Refuse(named, doing,
           "it is read-only; zintool leaves it (chmod u+w it if it should be replaced)");
  }
  // An empty folder is replaced without --force or any ownership check.
  target.snapshot = SnapshotFolder(parent.Fd(), name);
  if (target.snapshot.empty()) return target;
  if (!force) Refuse(named, doing, "it exists and is not empty (--force replaces it)");
  // A folder unchanged since an earlier check, with the same identity, the same snapshot and a
  // mark found then, keeps that mark without hashing every file again.
  if (earlier && earlier->exists && earlier->id == target.id && earlier->mark &&
      earlier->snapshot == target.snapshot) {
    target.mark = earlier->mark;
    return target;
  }
  const Ownership ownership = CheckOwnership(parent.Path() / name, kind, named);
  if (!ownership.Owned()) {
    std::string reason;
    for (const std::string& difference : ownership.differences) reason += difference + "; ";
    // With the default of three reasons and five found, the text reads "x; y; z; and 2 more; ".
    if (ownership.found > ownership.differences.size()) {
      reason += "and " + std::to_string(ownership.found - ownership.differences.size()) + " more; ";
    }
    Refuse(named, doing,
           "--force replaces only what zintool wrote and nobody changed since: " + reason +
               "remove the folder by hand if you mean it");
  }
  target.mark = ownership.mark;
  return target;
}

std::optional<FileId> CheckFileTarget(const OpenFolder& parent, const std::string& name,
                                      const fs::path& named) {
  struct stat info {};
  if (::fstatat(parent.Fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    Refuse(named, "write", std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) Refuse(named, "write", TypeProblem(info.st_mode));
  const FileId id{info.st_dev, info.st_ino};
  // Compared by identity, so the running program is recognized under any name or link that leads
  // to it.
  if (const auto self = IdOf("/proc/self/exe"); self && *self == id) {
    Refuse(named, "write", "it is this zintool program, running now");
  }
  // Opening for writing without O_TRUNC leaves the file as it is; it only asks whether the kernel
  // refuses with ETXTBSY, and any other failure is left for the write itself.
  const int probe =
      ::openat(parent.Fd(), name.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (probe >= 0) {
    ::close(probe);
  } else if (errno == ETXTBSY) {
    Refuse(named, "write", "it is a program that is running now");
  }
  if ((info.st_mode & 0222) == 0) {
    Refuse(named, "write",
           "it is read-only; zintool leaves it (chmod u+w it if it should be replaced)");
  }
  // FileOutput compares this identity again right before it swaps the new file in.
  return id;
}

}  // namespace files
