/*
 * Reads host files and finds where a write would land, reporting failures as FileError messages
 * that name the path (control bytes shown as \xNN), what was being done and why. Reads open only
 * regular files, without waiting. Their loops retry on EINTR and cope with a file that changes
 * size while it is read. WriteTarget follows a chain of symbolic links by hand, and
 * RequireReplaceable refuses a target that exists but is not a regular file.
 */
#include "files/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

#include "files/descriptor.h"
#include "platform/host_file.h"

namespace files {

namespace fs = std::filesystem;

namespace {

constexpr int kMostLinks = 40;  // as the kernel follows them

std::string TooLarge(size_t cap) {
  return "it is larger than the " + std::to_string(cap / kMiB) + " MiB this reads";
}

}  // namespace

std::string TypeProblem(mode_t mode) {
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(mode)) return "it is a named pipe, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  if (S_ISLNK(mode)) return "it became a link while zintool was writing it";
  return "not a regular file";
}

std::string Problem(const fs::path& path, const std::string& doing, const std::string& reason) {
  if (doing.empty()) return Shown(path) + ": " + reason;
  return Shown(path) + ": can't " + doing + ": " + reason;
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
  // A set error means the open itself failed; a negative fd with no error means the path opened
  // but is not a regular file, and mode tells which kind.
  if (opened.error != 0) throw FileError(path, "read", std::strerror(opened.error));
  if (opened.fd < 0) throw FileError(path, "read", TypeProblem(opened.mode));
  return opened;
}

}  // namespace

std::vector<uint8_t> ReadTail(const fs::path& path, size_t count) {
  const platform::HostFile opened = OpenToRead(path);
  Descriptor file(opened.fd);
  const auto size = static_cast<uint64_t>(opened.size);
  // The read takes min(size, count) bytes ending at the end seen at open: a 100-byte file with
  // count 16 is read from offset 84.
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

// Each link is read and resolved, a relative target against the link's folder, until a non-link or
// a missing path is reached. For example, a/out pointing to sub/f gives a/sub/f.
fs::path WriteTarget(const fs::path& path) {
  fs::path at = path;
  for (int links = 0;; ++links) {
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0) {
      if (errno == ENOENT) return at;  // a new file, or a link to one
      throw FileError(path, "write", std::strerror(errno));
    }
    if (!S_ISLNK(info.st_mode)) return at;
    // Forty links are followed, and a forty-first in the chain gives ELOOP.
    if (links == kMostLinks) throw FileError(path, "write", std::strerror(ELOOP));
    std::error_code error;
    const fs::path target = fs::read_symlink(at, error);
    if (error) throw FileError(path, "write", error.message());
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
}

void RequireReplaceable(const fs::path& path) {
  struct stat info {};
  // stat fails on a missing target, which passes.
  if (::stat(WriteTarget(path).c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    throw FileError(path, "write", TypeProblem(info.st_mode));
  }
}

// The path of the running program comes from /proc/self/exe. When that can't be read, the fallback
// is made absolute against the current directory.
fs::path ThisProgram(const fs::path& fallback) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::absolute(fallback, error) : self;
}

std::string Shown(const fs::path& path) {
  return Shown(path.string());
}

// Bytes below 32 and DEL become \xNN in lowercase hex, so a newline becomes \x0a. Other bytes,
// UTF-8 included, pass unchanged, so a message stays on one line.
std::string Shown(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      static constexpr char kDigits[] = "0123456789abcdef";
      shown += "\\x";
      shown += kDigits[byte >> 4];
      shown += kDigits[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace files
