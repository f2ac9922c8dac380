#include "tools/zintool/site_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "files/file_io.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

// The real path, without a trailing separator; empty when it can't be made.
fs::path RealPath(const fs::path& path) {
  std::error_code error;
  fs::path real = fs::weakly_canonical(fs::absolute(path), error);
  if (error) return {};
  while (!real.has_filename() && real.has_relative_path()) real = real.parent_path();
  return real;
}

// Whether `inner` is `outer` or lies inside it, by their real paths.
bool Within(const fs::path& inner, const fs::path& outer) {
  const fs::path a = RealPath(inner), b = RealPath(outer);
  if (a.empty() || b.empty()) return false;
  const auto [end, rest] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return end == b.end();
}

}  // namespace

void RequireSiteTarget(const fs::path& target, bool force, const std::vector<fs::path>& inputs) {
  const auto refuse = [&](const std::string& why) {
    throw files::FileError(files::Problem(target, "write the site", why));
  };
  const fs::path real = RealPath(target);
  if (real.empty()) refuse("its path can't be resolved");
  std::error_code error;
  const char* home = std::getenv("HOME");
  if (home && *home && Within(home, real) && Within(real, home)) refuse("it is the home folder");
  if (Within(fs::current_path(error), real)) {
    refuse("it is the current folder or holds it");
  }
  for (const fs::path& input : inputs) {
    if (Within(input, real)) refuse("it holds the input " + input.string());
  }
  if (!fs::is_directory(real, error)) return;  // StagedFolder refuses what is not a folder
  if (fs::is_empty(real, error) || error) return;
  if (!force) refuse("it exists and is not empty (--force replaces a site zintool wrote)");
  if (!fs::is_regular_file(real / kWrittenByToolMarker, error)) {
    refuse(std::string("it holds files zintool did not write (no ") + kWrittenByToolMarker +
           " file); remove it yourself or choose another folder");
  }
}

void WriteMarker(const fs::path& folder, const std::string& what) {
  WriteNewFile(folder / kWrittenByToolMarker,
               "Written by " + what + "; zintool replaces this folder with --force.\n");
}

void WriteNewFile(const fs::path& path, std::span<const uint8_t> bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wbxe");  // a new file, closed on exec
  if (!file) throw files::FileError(files::SystemProblem(path, "create", errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int error = errno;
  if (std::fclose(file) != 0 || !written) {
    throw files::FileError(files::SystemProblem(path, "write", written ? errno : error));
  }
}

void WriteNewFile(const fs::path& path, const std::string& text) {
  WriteNewFile(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void SyncFolder(const fs::path& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int error = dir < 0 || ::syncfs(dir) != 0 ? errno : 0;
  if (dir >= 0) ::close(dir);
  if (error)
    throw files::FileError(files::SystemProblem(folder, "write the folder to disk", error));
}

}  // namespace tools
