#include "files/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <functional>
#include <cstdlib>
#include <cstring>

#include "files/temporaries.h"
#include "platform/host_file.h"

namespace files {

namespace fs = std::filesystem;

namespace {

constexpr int kMostLinks = 40;  // as the kernel follows them

// Closes a descriptor on every path out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now, returning the errno of a failed close (0 when it worked).
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

std::string TypeProblem(mode_t mode) {
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(mode)) return "it is a named pipe, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "not a regular file";
}

std::string TooLarge(size_t cap) {
  return "it is larger than the " + std::to_string(cap / kMiB) + " MiB this reads";
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

}  // namespace

std::string Problem(const fs::path& path, const std::string& doing, const std::string& reason) {
  if (doing.empty()) return path.string() + ": " + reason;
  return path.string() + ": can't " + doing + ": " + reason;
}

FileError::FileError(fs::path path, std::string doing, std::string reason)
    : std::runtime_error(Problem(path, doing, reason)),
      path_(std::move(path)),
      doing_(std::move(doing)),
      reason_(std::move(reason)) {}

std::string SystemProblem(const fs::path& path, const std::string& doing, int error) {
  return Problem(path, doing, std::strerror(error));
}

namespace {

// A regular file opened without waiting, or a FileError saying why not.
platform::HostFile OpenToRead(const fs::path& path) {
  const platform::HostFile opened = platform::OpenRegularForReading(path.c_str());
  if (opened.error != 0) throw FileError(path, "read", std::strerror(opened.error));
  if (opened.fd < 0) throw FileError(path, "read", TypeProblem(opened.mode));
  return opened;
}

}  // namespace

std::vector<uint8_t> ReadTail(const fs::path& path, size_t count) {
  const platform::HostFile opened = OpenToRead(path);
  Descriptor file(opened.fd);
  const auto size = static_cast<uint64_t>(opened.size);
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(size, count)));
  const uint64_t from = size - bytes.size();
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::pread(file.Get(), bytes.data() + done, bytes.size() - done,
                                static_cast<off_t>(from + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError(path, "read", std::strerror(errno));
    }
    if (got == 0) break;  // it shrank while we read
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

std::vector<uint8_t> ReadWhole(const fs::path& path, size_t cap) {
  const platform::HostFile opened = OpenToRead(path);
  Descriptor file(opened.fd);
  if (static_cast<uint64_t>(opened.size) > cap) throw FileError(path, "read", TooLarge(cap));
  // The size may change while we read: read to the end, but never past the cap.
  std::vector<uint8_t> bytes(static_cast<size_t>(opened.size) + 1);
  size_t done = 0;
  while (true) {
    if (done == bytes.size()) {
      if (bytes.size() > cap) throw FileError(path, "read", TooLarge(cap));
      bytes.resize(std::min(cap + 1, bytes.size() * 2));
    }
    const ssize_t got = ::read(file.Get(), bytes.data() + done, bytes.size() - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError(path, "read", std::strerror(errno));
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

fs::path WriteTarget(const fs::path& path) {
  fs::path at = path;
  for (int links = 0;; ++links) {
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0) {
      if (errno == ENOENT) return at;  // a new file, or a link to one
      throw FileError(path, "write", std::strerror(errno));
    }
    if (!S_ISLNK(info.st_mode)) return at;
    if (links == kMostLinks) throw FileError(path, "write", std::strerror(ELOOP));
    std::error_code error;
    const fs::path target = fs::read_symlink(at, error);
    if (error) throw FileError(path, "write", error.message());
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
}

void RequireReplaceable(const fs::path& path) {
  struct stat info {};
  if (::stat(WriteTarget(path).c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    throw FileError(path, "write", TypeProblem(info.st_mode));
  }
}

namespace {

bool IsTemporaryName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Temporaries of earlier writes to `target` that a crash left (a live writer holds a lock on
// its own): removed.
void RemoveStaleTemporaries(const fs::path& folder, const std::string& prefix) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!IsTemporaryName(name, prefix)) continue;
    Descriptor stale(::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (stale.Get() < 0 || ::fstat(stale.Get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::flock(stale.Get(), LOCK_EX | LOCK_NB) == 0) ::unlink(it->path().c_str());
  }
}

// A name for a temporary that does not exist yet: PREFIX and six letters or digits.
std::string FreshName(const fs::path& folder, const std::string& prefix) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static uint64_t state = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15u ^
                          static_cast<uint64_t>(::time(nullptr));
  while (true) {
    std::string name = prefix;
    for (int i = 0; i < 6; ++i) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      name += kLetters[(state >> 33) % (sizeof kLetters - 1)];
    }
    struct stat info {};
    if (::lstat((folder / name).c_str(), &info) != 0) return (folder / name).string();
  }
}

void WriteAll(int fd, std::span<const uint8_t> bytes, const std::function<void(int)>& fail) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<size_t>(put);
  }
}

}  // namespace

void WriteAtomically(const fs::path& path, std::span<const uint8_t> bytes, bool executable) {
  const fs::path target = WriteTarget(path);
  struct stat existing {};
  const bool replacing = ::stat(target.c_str(), &existing) == 0;
  if (replacing && !S_ISREG(existing.st_mode)) {
    throw FileError(path, "write", TypeProblem(existing.st_mode));
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "." + std::string.
  std::string prefix = ".";
  prefix += target.filename().string();
  prefix += ".";
  RemoveStaleTemporaries(folder, prefix);
  const mode_t usual = 0666 & ~CurrentUmask();
  mode_t mode = replacing ? existing.st_mode & 07777 : usual;
  if (executable) mode |= (usual & 0444) >> 2;  // execute wherever it may be read

  // Where the file system allows, the bytes go into a file without a name, which gets one only
  // when it is whole: even SIGKILL then leaves nothing behind.
  Descriptor unnamed(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (unnamed.Get() >= 0) {
    WriteAll(unnamed.Get(), bytes, [&](int error) { throw FileError(path, "write", std::strerror(error)); });
    if (::fchmod(unnamed.Get(), mode) != 0 || ::fsync(unnamed.Get()) != 0) {
      throw FileError(path, "write", std::strerror(errno));
    }
    const std::string self = "/proc/self/fd/" + std::to_string(unnamed.Get());
    if (!replacing &&
        ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return;
    }
    // A file to replace (or one that appeared meanwhile): named beside it, then renamed over it.
    const std::string temporary = FreshName(folder, prefix);
    Temporary registered(temporary, false);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw FileError(path, "write", std::strerror(error));
      }
      return;
    }
    // No /proc, or no link across: write it again the usual way.
  }
  std::string temporary = (folder / (prefix + "XXXXXX")).string();
  Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.Get() < 0) throw FileError(path, "write", std::strerror(errno));
  Temporary registered(temporary, false);
  ::flock(file.Get(), LOCK_EX);  // ours while we write: a later run leaves it alone
  const auto fail = [&](int error) {
    ::unlink(temporary.c_str());
    throw FileError(path, "write", std::strerror(error));
  };
  WriteAll(file.Get(), bytes, fail);
  if (::fchmod(file.Get(), mode) != 0) fail(errno);
  if (::fsync(file.Get()) != 0) fail(errno);
  if (::rename(temporary.c_str(), target.c_str()) != 0) fail(errno);
  if (const int error = file.Close(); error != 0) throw FileError(path, "write", std::strerror(error));
}

}  // namespace files
