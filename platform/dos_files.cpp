#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

// Handles 0..4 belong to the standard devices, so files get 5 and up, as under DOS.
constexpr uint16_t kFirstFileHandle = 5;

DosFiles::~DosFiles() {
  for (int fd : handles_) {
    if (fd >= 0) ::close(fd);
  }
}

uint16_t DosFiles::ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos_error::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return dos_error::kAccessDenied;
    case EROFS:
      return dos_error::kWriteProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return dos_error::kDriveNotReady;
    case EIO:
      return dos_error::kDataError;
    default:
      return dos_error::kHardwareFailure;
  }
}

int DosFiles::HostFd(uint16_t handle) const {
  if (handle < kFirstFileHandle || size_t{handle} - kFirstFileHandle >= handles_.size()) return -1;
  return handles_[handle - kFirstFileHandle];
}

int DosFiles::OpenCount() const {
  int count = 0;
  for (int fd : handles_) count += fd >= 0;
  return count;
}

void DosFiles::MapName(std::string name, std::filesystem::path hostPath) {
  mapped_[std::move(name)] = std::move(hostPath);
}

DosResult DosFiles::Open(std::string_view name) {
  // A DOS name is a plain name in the current directory: no separators, no NUL.
  if (name.empty() || name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
    return {dos_error::kPathNotFound};
  }
  if (OpenCount() >= maxHandles_) return {dos_error::kTooManyOpenFiles};
  const auto mapped = mapped_.find(name);
  const std::filesystem::path path =
      mapped != mapped_.end() ? mapped->second : currentDirectory_ / std::string(name);
  // Without waiting: a FIFO would hold open() until a writer came. Only a regular file is a file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {ErrorFromErrno(errno)};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return {dos_error::kAccessDenied};
  }
  size_t slot = 0;
  while (slot < handles_.size() && handles_[slot] >= 0) ++slot;
  if (slot == handles_.size()) handles_.push_back(-1);
  handles_[slot] = fd;
  return {dos_error::kNone, static_cast<uint32_t>(slot + kFirstFileHandle)};
}

DosResult DosFiles::Size(uint16_t handle) {
  const int fd = HostFd(handle);
  if (fd < 0) return {dos_error::kInvalidHandle};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return {ErrorFromErrno(errno)};
  return {dos_error::kNone, static_cast<uint32_t>(info.st_size)};
}

DosResult DosFiles::Seek(uint16_t handle, uint32_t position) {
  const int fd = HostFd(handle);
  if (fd < 0) return {dos_error::kInvalidHandle};
  if (::lseek(fd, static_cast<off_t>(position), SEEK_SET) < 0) return {ErrorFromErrno(errno)};
  return {dos_error::kNone, position};
}

DosResult DosFiles::Read(uint16_t handle, uint8_t* destination, uint32_t count) {
  const int fd = HostFd(handle);
  if (fd < 0) return {dos_error::kInvalidHandle};
  uint32_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(fd, destination + done, count - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return {ErrorFromErrno(errno), done};
    }
    if (got == 0) break;
    done += static_cast<uint32_t>(got);
  }
  if (done < count) return {dos_error::kReadPastEnd, done};
  return {dos_error::kNone, done};
}

DosResult DosFiles::Close(uint16_t handle) {
  const int fd = HostFd(handle);
  if (fd < 0) return {dos_error::kInvalidHandle};
  handles_[handle - kFirstFileHandle] = -1;
  if (::close(fd) != 0) return {ErrorFromErrno(errno)};
  return {};
}

}  // namespace platform
