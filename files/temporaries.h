#pragma once
// Temporaries that must not outlive an interrupted run. A file or folder registered here is
// removed when SIGINT, SIGTERM, SIGHUP or SIGXFSZ ends the process (once
// RemoveTemporariesOnSignals has been called); the process then dies of the same signal, so its
// parent sees the conventional status (128 + the signal's number in a shell). The handler uses
// only system calls.
#include <filesystem>

namespace files {

// Installs the handlers; a program that writes files calls it once, at its start.
void RemoveTemporariesOnSignals();

// While it lives, `path` is removed (a folder with everything in it) if a signal ends the run.
class Temporary {
 public:
  Temporary() = default;
  Temporary(const std::filesystem::path& path, bool folder);
  ~Temporary() { Release(); }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  Temporary(Temporary&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  Temporary& operator=(Temporary&& other) noexcept {
    Release();
    slot_ = other.slot_;
    other.slot_ = -1;
    return *this;
  }
  // No longer removed on a signal: it was moved into place, or removed already.
  void Release();

 private:
  int slot_ = -1;
};

}  // namespace files
