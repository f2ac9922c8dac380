/*
 * Names temporary files and folders so a later run can tell whether their maker is gone, and
 * removes them on signals or later. A name is a prefix, the first eight bytes of the boot id, the
 * pid and 64 random bits in hex; IsLeftTemporary accepts only that shape and calls it left when
 * the boot differs or no process has the pid. Temporary puts an absolute path in one of 16 fixed
 * slots and Release frees it; the handler walks the slots, deleting each file or tree, then dies
 * of the same signal.
 */
#include "files/temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "files/file_io.h"

namespace files {

namespace {

constexpr size_t kSlots = 16;  // a run has a staging folder and a file or two at a time
constexpr size_t kLongestPath = 4096;

// The path is copied in before the state is published, so the handler reads only a finished path
// and allocates nothing.
struct Slot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 a file, 3 a folder
  char path[kLongestPath];
};

std::array<Slot, kSlots> slots;

// A raw getdents64 into a stack buffer needs no allocation, so OnSignal can call this; nesting
// past 16 levels is left alone, bounding the stack.
void RemoveTree(int parent, const char* name, int depth) {
  if (depth > 16) return;
  // unlinkat first removes a file or link without following it; only then is the name opened as a
  // folder, never through a link.
  if (::unlinkat(parent, name, 0) == 0) return;  // a file, or a link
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
          // The layout of a getdents64 record: `length` is the whole record, which is how `at`
          // steps to the next.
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
            RemoveTree(fd, entry->name, depth + 1);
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
    if (state == 3) RemoveTree(AT_FDCWD, slot.path, 0);
  }
  // Die of the same signal, as the parent expects of a program a signal ended.
  std::signal(signal, SIG_DFL);
  ::raise(signal);
}

bool IsHex(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

bool IsDecimal(std::string_view text) {
  return !text.empty() && text.size() <= 9 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Read once per run; when eight bytes can't be read whole, the fixed text above stands.
const std::string& BootId() {
  static const std::string id = [] {
    std::string text = "00000000";
    const int fd = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      char buffer[8];
      if (::read(fd, buffer, sizeof buffer) == static_cast<ssize_t>(sizeof buffer)) {
        text.assign(buffer, sizeof buffer);
      }
      ::close(fd);
    }
    return text;
  }();
  return id;
}

void RemoveTreeAt(int parent, const char* name) {
  RemoveTree(parent, name, 0);
}

std::string TemporaryName() {
  static std::atomic<uint64_t> made{0};
  uint64_t random = 0;
  if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    random = static_cast<uint64_t>(::time(nullptr)) * 0x9E3779B97F4A7C15u;
  }
  // The per-process counter keeps two names made in one run apart, whether the random bytes came
  // or the time stood in.
  random ^= made.fetch_add(1) * 0xBF58476D1CE4E5B9u;
  char text[80];
  std::snprintf(text, sizeof text, "%.*s%s-%d-%016llx", static_cast<int>(kTemporaryPrefix.size()),
                kTemporaryPrefix.data(), BootId().c_str(), static_cast<int>(::getpid()),
                static_cast<unsigned long long>(random));
  return text;
}

bool IsLeftTemporary(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix)) return false;
  name.remove_prefix(kTemporaryPrefix.size());
  // BOOT-PID-RANDOM, exactly as TemporaryName makes it.
  const size_t first = name.find('-'), second = name.find('-', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return false;
  const std::string_view boot = name.substr(0, first),
                         pid = name.substr(first + 1, second - first - 1),
                         random = name.substr(second + 1);
  if (boot.size() != 8 || !IsHex(boot) || !IsDecimal(pid) || random.size() != 16 ||
      !IsHex(random)) {
    return false;
  }
  if (boot != BootId()) return true;  // made before the machine last started
  const int owner = std::stoi(std::string(pid));
  // Only ESRCH proves the pid unused; EPERM means some process holds it, so the name is kept.
  return owner > 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH;
}

void RemoveLeftTemporaries(int folder) {
  // fdopendir takes the new descriptor and closedir closes it, leaving `folder` open.
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* listing = ::fdopendir(fd);
  if (!listing) {
    ::close(fd);
    return;
  }
  // Gathered first and removed after closedir, so the listing isn't changed while it is read.
  std::vector<std::string> left;
  while (const dirent* entry = ::readdir(listing)) {
    if (IsLeftTemporary(entry->d_name)) left.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  for (const std::string& name : left) RemoveTreeAt(folder, name.c_str());
}

void RemoveTemporariesOnSignals() {
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  // A file grown past `ulimit -f` ends the run as the interrupts do. A signal the parent set to
  // be ignored (nohup, a background job without job control) stays ignored.
  constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
  // All four signals are blocked while the handler runs, so a second one cannot interrupt the
  // cleanup.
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
    // The claim gives the slot to this caller alone; state 1 keeps the handler off it while the
    // path is copied.
    if (!slots[i].state.compare_exchange_strong(free, 1)) continue;
    std::memcpy(slots[i].path, absolute.c_str(), absolute.size() + 1);
    slots[i].state.store(folder ? 3 : 2);
    slot_ = static_cast<int>(i);
    return;
  }
}

// After this a signal leaves the path alone; a second call changes nothing.
void Temporary::Release() {
  if (slot_ >= 0) slots[static_cast<size_t>(slot_)].state.store(0);
  slot_ = -1;
}

}  // namespace files
