#pragma once
// Small system pieces the files library shares: a descriptor closed on every way out, and the
// process's file-creation mask.
#include <sys/stat.h>
#include <unistd.h>

namespace files {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// The mask new files and folders get their permissions through (read without changing it for
// good: the process has one thread that writes).
inline mode_t CurrentUmask() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

}  // namespace files
