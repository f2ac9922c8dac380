#include "files/temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

namespace files {

namespace {

constexpr size_t kSlots = 16;  // a run has a staging folder and a file or two at a time
constexpr size_t kLongestPath = 4096;

struct Slot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 a file, 3 a folder
  char path[kLongestPath];
};

std::array<Slot, kSlots> slots;

// Removes the folder `name` in `parent` and everything in it, with system calls alone.
void RemoveTreeAt(int parent, const char* name, int depth) {
  if (depth > 16) return;
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    alignas(8) char buffer[2048];
    bool removed = true;
    while (removed) {  // again from the start while entries go: the listing shifts under us
      removed = false;
      ::lseek(fd, 0, SEEK_SET);
      long got;
      while ((got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0) {
        for (long at = 0; at < got;) {
          struct Entry {
            uint64_t inode;
            int64_t offset;
            unsigned short length;
            unsigned char type;
            char name[1];
          };
          const auto* entry = reinterpret_cast<const Entry*>(buffer + at);
          at += entry->length;
          if (std::strcmp(entry->name, ".") == 0 || std::strcmp(entry->name, "..") == 0) continue;
          if (::unlinkat(fd, entry->name, 0) == 0) {
            removed = true;
          } else if (errno == EISDIR || errno == EPERM) {
            RemoveTreeAt(fd, entry->name, depth + 1);
            removed = true;
          }
        }
      }
    }
    ::close(fd);
  }
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

void OnSignal(int signal) {
  for (Slot& slot : slots) {
    const int state = slot.state.load();
    if (state == 2) ::unlink(slot.path);
    if (state == 3) RemoveTreeAt(AT_FDCWD, slot.path, 0);
  }
  // Die of the same signal, as the parent expects of a program a signal ended.
  std::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void RemoveTemporariesOnSignals() {
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  // A file grown past `ulimit -f` ends the run as the interrupts do. A signal the parent set to
  // be ignored (nohup, a background job without job control) stays ignored.
  constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kSignals) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

Temporary::Temporary(const std::filesystem::path& path, bool folder) {
  const std::string absolute = std::filesystem::absolute(path).string();
  if (absolute.size() >= kLongestPath) return;  // the kernel would not have made it
  for (size_t i = 0; i < kSlots; ++i) {
    int free = 0;
    if (!slots[i].state.compare_exchange_strong(free, 1)) continue;
    std::memcpy(slots[i].path, absolute.c_str(), absolute.size() + 1);
    slots[i].state.store(folder ? 3 : 2);
    slot_ = static_cast<int>(i);
    return;
  }
}

void Temporary::Release() {
  if (slot_ >= 0) slots[static_cast<size_t>(slot_)].state.store(0);
  slot_ = -1;
}

}  // namespace files
