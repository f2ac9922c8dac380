#include "files/output_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "files/file_io.h"

namespace files {

namespace fs = std::filesystem;

namespace {

using FileId = std::pair<dev_t, ino_t>;

bool IdOf(const fs::path& path, FileId& id) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  id = {info.st_dev, info.st_ino};
  return true;
}

// Whether `folder` is `path` or one of the folders it lies in.
bool Holds(const FileId& folder, const fs::path& path) {
  std::error_code error;
  fs::path at = fs::weakly_canonical(fs::absolute(path, error), error);
  if (error) return false;
  while (true) {
    FileId id;
    if (IdOf(at, id) && id == folder) return true;
    if (at == at.parent_path() || at.empty()) return false;
    at = at.parent_path();
  }
}

// The file ids inside an input folder, found by walking it (links followed, loops left).
std::set<FileId> FilesInside(const fs::path& folder) {
  std::set<FileId> ids;
  constexpr size_t kMostEntries = 100000;  // a source folder has a few dozen
  std::error_code error;
  const auto options = fs::directory_options::follow_directory_symlink |
                       fs::directory_options::skip_permission_denied;
  std::set<FileId> folders;
  for (fs::recursive_directory_iterator it(folder, options, error), end;
       !error && it != end && ids.size() < kMostEntries; it.increment(error)) {
    FileId id;
    if (!IdOf(it->path(), id)) continue;
    ids.insert(id);
    std::error_code ignored;
    if (it->is_directory(ignored) && !folders.insert(id).second) it.disable_recursion_pending();
  }
  return ids;
}

[[noreturn]] void Refuse(const fs::path& output, const std::string& reason) {
  throw FileError(output, "write", reason);
}

}  // namespace

void RequireNotAnInput(const fs::path& output, const std::vector<fs::path>& inputs) {
  FileId written;
  if (!IdOf(output, written)) return;  // a new file is nobody's input
  for (const fs::path& input : inputs) {
    FileId id;
    if (!IdOf(input, id)) continue;
    if (id == written) Refuse(output, "it is " + input.string() + ", an input of this command");
    struct stat info {};
    if (::stat(input.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        FilesInside(input).contains(written)) {
      Refuse(output, "it is a file inside " + input.string() + ", an input of this command");
    }
  }
}

void RequireReplaceableFolder(const fs::path& target, const std::vector<fs::path>& inputs,
                              bool force) {
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) {
    if (errno == ENOENT) return;
    throw FileError(target, "write the folder", std::strerror(errno));
  }
  if (!S_ISDIR(info.st_mode)) throw FileError(target, "write the folder", std::strerror(ENOTDIR));
  const FileId id{info.st_dev, info.st_ino};
  const auto refuse = [&](const std::string& reason) {
    throw FileError(target, "write the folder", reason);
  };
  FileId other;
  if (IdOf("/", other) && other == id) refuse("it is the root folder");
  if (const char* home = std::getenv("HOME"); home && IdOf(home, other) && other == id) {
    refuse("it is your home folder");
  }
  if (Holds(id, fs::current_path())) {
    refuse("it is the current folder or one of the folders it lies in; name a new folder");
  }
  for (const fs::path& input : inputs) {
    if (Holds(id, input)) refuse("it holds " + input.string() + ", an input of this command");
  }
  std::error_code error;
  const bool empty = fs::is_empty(target, error);
  if (error) refuse(error.message());
  if (empty) return;
  if (!force) refuse("it exists and is not empty (--force replaces it)");
  if (!fs::exists(target / kFolderMark, error)) {
    refuse(std::string("zintool did not write it (it has no ") + kFolderMark +
           "), so --force leaves it; remove it by hand if it should go");
  }
}

TargetLock::TargetLock(const fs::path& target, const fs::path& named) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string name = ".";  // piece by piece: GCC 12 warns falsely about "." + std::string
  name += target.filename().string();
  name += ".lock";
  path_ = folder / name;
  // A lock file is removed by whoever held it; a run that opened it before that retries on
  // the new one, so two runs never both hold a lock.
  while (true) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) throw FileError(named, "lock it for writing", std::strerror(errno));
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd_);
      fd_ = -1;
      if (error == EWOULDBLOCK) {
        throw FileError(named, "write the folder",
                                "another zintool is writing it now (" + path_.string() +
                                    " is locked); try again when it is done");
      }
      throw FileError(named, "lock it for writing", std::strerror(error));
    }
    struct stat held {}, named {};
    if (::fstat(fd_, &held) == 0 && ::stat(path_.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      return;
    }
    ::close(fd_);
    fd_ = -1;
  }
}

TargetLock::~TargetLock() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
}

}  // namespace files
