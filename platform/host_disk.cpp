/*
 * The desktop form of the host-disk calls. Each returns 0 or the failing call's errno, and opening
 * goes through OpenRegularForReading, so only regular files get a descriptor.
 */
#include "platform/host_disk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::host_disk {

HostFile Open(const char* path) {
  return OpenRegularForReading(path);
}

int Size(int fd, uint64_t& size) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return errno;
  size = static_cast<uint64_t>(info.st_size);
  return 0;
}

int ReadAt(int fd, uint8_t* destination, uint32_t count, uint64_t offset, uint32_t& got) {
  for (;;) {
    const ssize_t read = ::pread(fd, destination, count, static_cast<off_t>(offset));
    if (read >= 0) {
      got = static_cast<uint32_t>(read);
      return 0;
    }
    // A read cut short by a signal is retried; any other failure is returned.
    if (errno != EINTR) return errno;
  }
}

int Close(int fd) {
  return ::close(fd) == 0 ? 0 : errno;
}

}  // namespace platform::host_disk
