#pragma once
// Temporaries that must not outlive an interrupted run. A file or folder registered here is
// removed when SIGINT, SIGTERM, SIGHUP or SIGXFSZ ends the process (once
// RemoveTemporariesOnSignals has been called); the process then dies of the same signal, so its
// parent sees the conventional status (128 + the signal's number in a shell). The handler uses
// only system calls.
#include <filesystem>
#include <string>
#include <string_view>

namespace files {

// Every temporary the tools make beside a target starts with this, and no other name does:
// ".zintool-tmp-BOOT-PID-RANDOM" (BOOT: the start of this boot's id, PID: the owner's process
// id). Only such names are ever removed as leftovers, and only when their owner is gone.
inline constexpr std::string_view kTemporaryPrefix = ".zintool-tmp-";

// A fresh temporary's name (not a path): this process's, never made before by it.
std::string TemporaryName();

// The first eight hex digits of this boot's id ("00000000" when the kernel does not say).
const std::string& BootId();

// Whether `name` is a temporary of a run that is over: made in another boot, or by a process
// that no longer runs. A name that merely resembles one is never stale.
bool IsLeftTemporary(std::string_view name);

// Removes from the folder open as `folder` (a descriptor) every temporary a finished run left.
void RemoveLeftTemporaries(int folder);

// Removes the entry `name` in the folder `parent` (a descriptor), everything in it when it is a
// folder, links not followed. Uses system calls alone (also in a signal handler).
void RemoveTreeAt(int parent, const char* name);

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
