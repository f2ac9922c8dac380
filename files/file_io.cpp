#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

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
  return path.string() + ": can't " + doing + ": " + reason;
}

std::string SystemProblem(const fs::path& path, const std::string& doing, int error) {
  return Problem(path, doing, std::strerror(error));
}

namespace {

// A regular file opened without waiting, or a FileError saying why not.
platform::HostFile OpenToRead(const fs::path& path) {
  const platform::HostFile opened = platform::OpenRegularForReading(path.c_str());
  if (opened.error != 0) throw FileError(SystemProblem(path, "read", opened.error));
  if (opened.fd < 0) throw FileError(Problem(path, "read", TypeProblem(opened.mode)));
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
      throw FileError(SystemProblem(path, "read", errno));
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
  if (static_cast<uint64_t>(opened.size) > cap) throw FileError(Problem(path, "read", TooLarge(cap)));
  // The size may change while we read: read to the end, but never past the cap.
  std::vector<uint8_t> bytes(static_cast<size_t>(opened.size) + 1);
  size_t done = 0;
  while (true) {
    if (done == bytes.size()) {
      if (bytes.size() > cap) throw FileError(Problem(path, "read", TooLarge(cap)));
      bytes.resize(std::min(cap + 1, bytes.size() * 2));
    }
    const ssize_t got = ::read(file.Get(), bytes.data() + done, bytes.size() - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError(SystemProblem(path, "read", errno));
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
      throw FileError(SystemProblem(path, "write", errno));
    }
    if (!S_ISLNK(info.st_mode)) return at;
    if (links == kMostLinks) throw FileError(SystemProblem(path, "write", ELOOP));
    std::error_code error;
    const fs::path target = fs::read_symlink(at, error);
    if (error) throw FileError(Problem(path, "write", error.message()));
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
}

void RequireReplaceable(const fs::path& path) {
  struct stat info {};
  if (::stat(WriteTarget(path).c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    throw FileError(Problem(path, "write", TypeProblem(info.st_mode)));
  }
}

void WriteAtomically(const fs::path& path, std::span<const uint8_t> bytes, bool executable) {
  const fs::path target = WriteTarget(path);
  struct stat existing {};
  const bool replacing = ::stat(target.c_str(), &existing) == 0;
  if (replacing && !S_ISREG(existing.st_mode)) {
    throw FileError(Problem(path, "write", TypeProblem(existing.st_mode)));
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "." + std::string.
  std::string name = ".";
  name += target.filename().string();
  name += ".XXXXXX";
  std::string temporary = (folder / name).string();
  Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.Get() < 0) throw FileError(SystemProblem(path, "write", errno));
  const auto fail = [&](int error) {
    ::unlink(temporary.c_str());
    throw FileError(SystemProblem(path, "write", error));
  };
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(file.Get(), bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<size_t>(put);
  }
  const mode_t usual = 0666 & ~CurrentUmask();
  mode_t mode = replacing ? existing.st_mode & 07777 : usual;
  if (executable) mode |= (usual & 0444) >> 2;  // execute wherever it may be read
  if (::fchmod(file.Get(), mode) != 0) fail(errno);
  if (::fsync(file.Get()) != 0) fail(errno);
  if (const int error = file.Close(); error != 0) fail(error);
  if (::rename(temporary.c_str(), target.c_str()) != 0) fail(errno);
}

}  // namespace files
