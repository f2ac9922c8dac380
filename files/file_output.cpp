#include "files/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/descriptor.h"
#include "files/file_io.h"
#include "files/temporaries.h"

namespace files {

namespace fs = std::filesystem;

namespace {

void WriteAll(int fd, std::span<const uint8_t> bytes, const fs::path& named) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      throw FileError(named, "write", std::strerror(errno));
    }
    done += static_cast<size_t>(put);
  }
}

}  // namespace

FileOutput::FileOutput(const fs::path& path, const std::vector<fs::path>& inputs) : named_(path) {
  target_ = WriteTarget(path);
  // Every folder a link leads through is checked, not only the last.
  for (fs::path at = path;;) {
    const fs::path folder = at.has_parent_path() ? at.parent_path() : fs::path(".");
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) RequireOrdinaryFolder(OpenFolder(folder, path), path);
    if (at == target_) break;
    std::error_code error;
    const fs::path next = fs::read_symlink(at, error);
    if (error) break;
    at = next.is_absolute() ? next : folder / next;
  }
  name_ = target_.filename().string();
  if (name_.empty() || name_ == "." || name_ == "..") {
    throw FileError(path, "write", std::strerror(EISDIR));
  }
  parent_.emplace(target_.has_parent_path() ? target_.parent_path() : fs::path("."), path);
  RequireOrdinaryFolder(*parent_, path);
  CheckFileTarget(*parent_, name_, path);  // the plain reasons first, then the lock
  lock_.emplace(*parent_, name_, path);
  checked_ = CheckFileTarget(*parent_, name_, path);
  RequireNotAnInput(*parent_, name_, path, inputs);
  const mode_t usual = 0666 & ~CurrentUmask();
  mode_ = usual;
  if (checked_) {
    struct stat info {};
    if (::fstatat(parent_->Fd(), name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
      mode_ = info.st_mode & 07777;
    }
  }
}

FileOutput::~FileOutput() = default;

void FileOutput::Write(std::span<const uint8_t> bytes, bool executable) {
  const int folder = parent_->Fd();
  RemoveLeftTemporaries(folder);
  mode_t mode = mode_;
  if (executable) mode |= (mode & 0444) >> 2;  // execute wherever it may be read

  // The bytes go into a file without a name, which gets one only when it is whole: even SIGKILL
  // then leaves nothing behind. Without that, a temporary of the tool's own name.
  const std::string temporary = TemporaryName();
  Temporary registered;
  Descriptor unnamed(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  bool named = false;
  if (unnamed.Get() >= 0) {
    WriteAll(unnamed.Get(), bytes, named_);
    if (::fchmod(unnamed.Get(), mode) != 0 || ::fsync(unnamed.Get()) != 0) {
      throw FileError(named_, "write", std::strerror(errno));
    }
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", unnamed.Get());
    if (!checked_) {
      if (::linkat(AT_FDCWD, self, folder, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        ::fsync(folder);
        return;
      }
      if (errno == EEXIST) {
        throw FileError(named_, "write",
                        "a file appeared there while zintool was writing it; nothing was replaced");
      }
    }
    registered = Temporary(parent_->Path() / temporary, false);
    named = ::linkat(AT_FDCWD, self, folder, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0;
  }
  if (!named) {  // no unnamed files here, or no /proc: write a named temporary
    registered = Temporary(parent_->Path() / temporary, false);
    Descriptor file(
        ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (file.Get() < 0) throw FileError(named_, "write", std::strerror(errno));
    try {
      WriteAll(file.Get(), bytes, named_);
      if (::fchmod(file.Get(), mode) != 0 || ::fsync(file.Get()) != 0) {
        throw FileError(named_, "write", std::strerror(errno));
      }
    } catch (...) {
      ::unlinkat(folder, temporary.c_str(), 0);
      throw;
    }
  }
  const auto fail = [&](const std::string& reason) {
    ::unlinkat(folder, temporary.c_str(), 0);
    throw FileError(named_, "write", reason);
  };
  if (!checked_) {
    if (::renameat2(folder, temporary.c_str(), folder, name_.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno == EEXIST)
        fail("a file appeared there while zintool was writing it; nothing was replaced");
      if (errno != EINVAL) fail(std::strerror(errno));
      if (IdAt(folder, name_))
        fail("a file appeared there while zintool was writing it; nothing was replaced");
      if (::renameat(folder, temporary.c_str(), folder, name_.c_str()) != 0)
        fail(std::strerror(errno));
    }
    ::fsync(folder);
    return;
  }
  // Swapped in one step, then the file that came out is checked: it must be the one checked at
  // the start, or the swap is undone and nothing is lost.
  const std::string changed =
      "it was replaced by another file while zintool was writing it; nothing was replaced";
  if (::renameat2(folder, temporary.c_str(), folder, name_.c_str(), RENAME_EXCHANGE) == 0) {
    const auto out = IdAt(folder, temporary);
    if (!out || !(*out == *checked_)) {
      ::renameat2(folder, temporary.c_str(), folder, name_.c_str(), RENAME_EXCHANGE);
      fail(changed);
    }
    ::unlinkat(folder, temporary.c_str(), 0);
    ::fsync(folder);
    return;
  }
  if (errno != EINVAL) fail(std::strerror(errno));
  // A file system without the exchange: checked again right before the rename.
  const auto now = IdAt(folder, name_);
  if (!now || !(*now == *checked_)) fail(changed);
  if (::renameat(folder, temporary.c_str(), folder, name_.c_str()) != 0) fail(std::strerror(errno));
  ::fsync(folder);
}

void WriteAtomically(const fs::path& path, std::span<const uint8_t> bytes, bool executable) {
  FileOutput(path).Write(bytes, executable);
}

}  // namespace files
