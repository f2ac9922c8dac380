#include "platform/dos_files.h"

#include <algorithm>
#include <cerrno>

#include "platform/host_disk.h"

namespace platform {

// Handles 0..4 belong to the standard devices, so files get 5 and up, as under DOS.
constexpr uint16_t kFirstFileHandle = 5;

DosFiles::~DosFiles() {
  for (const Handle& handle : handles_) {
    if (handle.fd >= 0) host_disk::Close(handle.fd);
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

DosFiles::Handle* DosFiles::Find(uint16_t handle) {
  if (handle < kFirstFileHandle || size_t{handle} - kFirstFileHandle >= handles_.size()) {
    return nullptr;
  }
  Handle& found = handles_[handle - kFirstFileHandle];
  return found.fd >= 0 ? &found : nullptr;
}

int DosFiles::OpenCount() const {
  int count = 0;
  for (const Handle& handle : handles_) count += handle.fd >= 0;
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
  const HostFile file = host_disk::Open(path.c_str());
  if (file.fd < 0) return {file.error != 0 ? ErrorFromErrno(file.error) : dos_error::kAccessDenied};
  size_t slot = 0;
  while (slot < handles_.size() && handles_[slot].fd >= 0) ++slot;
  if (slot == handles_.size()) handles_.emplace_back();
  handles_[slot] = {file.fd, 0};
  return {dos_error::kNone, slot + kFirstFileHandle};
}

DosResult DosFiles::Size(uint16_t handle) {
  const Handle* found = Find(handle);
  if (!found) return {dos_error::kInvalidHandle};
  uint64_t size = 0;
  if (const int error = host_disk::Size(found->fd, size)) return {ErrorFromErrno(error)};
  return {dos_error::kNone, size};
}

DosResult DosFiles::Seek(uint16_t handle, uint64_t position) {
  Handle* found = Find(handle);
  if (!found) return {dos_error::kInvalidHandle};
  found->position = position;
  return {dos_error::kNone, position};
}

DosResult DosFiles::Read(uint16_t handle, uint8_t* destination, uint32_t count) {
  Handle* found = Find(handle);
  if (!found) return {dos_error::kInvalidHandle};
  uint64_t size = 0;
  if (const int error = host_disk::Size(found->fd, size)) return {ErrorFromErrno(error)};
  // The file is as long as its size says: past it (a position before the start, taken as
  // unsigned, lies far past it) nothing is read, and the host is not asked.
  const uint64_t available = found->position < size ? size - found->position : 0;
  const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(count, available));
  uint32_t done = 0;
  while (done < wanted) {
    uint32_t got = 0;
    if (const int error = host_disk::ReadAt(found->fd, destination + done, wanted - done,
                                            found->position + done, got)) {
      found->position += done;
      return {ErrorFromErrno(error), done};
    }
    if (got == 0) break;
    done += got;
  }
  found->position += done;
  if (done < count) return {dos_error::kReadPastEnd, done};
  return {dos_error::kNone, done};
}

DosResult DosFiles::Close(uint16_t handle) {
  Handle* found = Find(handle);
  if (!found) return {dos_error::kInvalidHandle};
  const int fd = found->fd;
  *found = {};
  if (const int error = host_disk::Close(fd)) return {ErrorFromErrno(error)};
  return {};
}

}  // namespace platform
