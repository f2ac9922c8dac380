#pragma once
// The one way the reader, its machine and the tools open a host file for reading: without
// waiting (a FIFO with no writer would hold open() for ever, a device may block), and kept
// only when it is a regular file. Header-only, so every layer can use it without linking the
// machine.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

struct HostFile {
  int fd = -1;         // open, and a regular file; -1 otherwise
  int error = 0;       // open()'s errno when it failed
  mode_t mode = 0;     // what the path is, when it opened but is not a regular file
  off_t size = 0;      // the regular file's size
};

// The caller closes `fd` when it is not -1.
inline HostFile OpenRegularForReading(const char* path) {
  HostFile file;
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    file.error = errno;
    return file;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    file.error = errno;
    ::close(fd);
    return file;
  }
  file.mode = info.st_mode;
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return file;
  }
  // Reads of a regular file never wait; a blocking descriptor keeps the usual semantics.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file.fd = fd;
  file.size = info.st_size;
  return file;
}

}  // namespace platform
