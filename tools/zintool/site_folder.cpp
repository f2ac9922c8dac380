/*
 * Writes files that must be new and syncs a folder's file system, throwing files::FileError with
 * the system's reason when a step fails.
 */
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

void WriteNewFile(const fs::path& path, std::span<const uint8_t> bytes) {
  // "x" makes the open fail when the file already exists, so an existing file is never
  // overwritten.
  std::FILE* file = std::fopen(path.c_str(), "wbxe");  // a new file, closed on exec
  if (!file) throw files::FileError(files::SystemProblem(path, "create", errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // errno is saved before fclose can change it, so a short write reports fwrite's error and a
  // failed close reports fclose's.
  const int error = errno;
  if (std::fclose(file) != 0 || !written) {
    throw files::FileError(files::SystemProblem(path, "write", written ? errno : error));
  }
}

void WriteNewFile(const fs::path& path, const std::string& text) {
  // The text's bytes as they are, with no terminator.
  WriteNewFile(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void SyncFolder(const fs::path& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // syncfs flushes the whole file system the folder is on, not just the folder.
  const int error = dir < 0 || ::syncfs(dir) != 0 ? errno : 0;
  if (dir >= 0) ::close(dir);
  if (error)
    throw files::FileError(files::SystemProblem(folder, "write the folder to disk", error));
}

}  // namespace tools
