/*
 * Chooses where a screenshot goes and reserves its file name. ScreenshotFolder prefers a writable
 * current folder, else it makes zintal under the pictures folder. TakeScreenshotName then claims
 * the first free zintalNNN.png by creating the file exclusively.
 */
#include "frontends/sdl/screenshot_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace frontend {

namespace fs = std::filesystem;

namespace {

// The pictures folder as the desktop names it, or ~/Pictures.
fs::path PicturesFolder() {
  struct Closer {
    void operator()(std::FILE* f) const { ::pclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> out(::popen("xdg-user-dir PICTURES 2>/dev/null", "r"));
  std::string line;
  if (out) {
    std::array<char, 4096> buffer{};
    if (std::fgets(buffer.data(), buffer.size(), out.get())) line = buffer.data();
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '/')) line.pop_back();
  if (!line.empty() && line.front() == '/') return line;
  const char* home = std::getenv("HOME");
  // When HOME is unset or empty, this falls back to /Pictures.
  return fs::path(home && *home ? home : "/") / "Pictures";
}

}  // namespace

fs::path ScreenshotFolder(std::string& error) {
  std::error_code failed;
  const fs::path current = fs::current_path(failed);
  // The current folder needs both write and search permission.
  if (!failed && ::access(current.c_str(), W_OK | X_OK) == 0) return current;
  const fs::path folder = PicturesFolder() / "zintal";
  fs::create_directories(folder, failed);
  if (failed) {
    error = "can't make " + folder.string() + ": " + failed.message();
    return {};
  }
  return folder;
}

fs::path TakeScreenshotName(const fs::path& folder, std::string& error) {
  // Names run from zintal001.png to zintal999.png.
  for (int n = 1; n <= 999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "zintal%03d.png", n);
    const fs::path path = folder / name;
    // O_EXCL makes a taken name fail with EEXIST, so two writers never get the same file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Any error other than a taken name ends the search.
    if (errno != EEXIST) {
      error = "can't write " + path.string() + ": " + std::strerror(errno);
      return {};
    }
  }
  error = "no free name left in " + folder.string();
  return {};
}

}  // namespace frontend
