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

// Whether `inner` is `outer` or lies inside it, by their real paths.
bool Within(const fs::path& inner, const fs::path& outer) {
  std::error_code error;
  const fs::path a = fs::weakly_canonical(fs::absolute(inner), error);
  if (error) return false;
  const auto [end, rest] = std::mismatch(outer.begin(), outer.end(), a.begin(), a.end());
  return end == outer.end();
}

}  // namespace

void RequireSiteTarget(const fs::path& target, bool force, const std::vector<fs::path>& inputs) {
  const auto refuse = [&](const std::string& why) {
    throw files::FileError(files::Problem(target, "write the site", why));
  };
  std::error_code error;
  const fs::path real = fs::weakly_canonical(fs::absolute(target), error);
  if (error) throw files::FileError(files::Problem(target, "write the site", error.message()));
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
