#include "tools/zintool/staged_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "files/file_io.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

fs::path MakeTemporaryFolder(const fs::path& beside, const fs::path& named,
                             const std::string& kind) {
  std::string name = ".";  // piece by piece: GCC 12 warns falsely about "." + std::string
  name += beside.filename().string();
  name += kind;
  name += ".XXXXXX";
  std::string pattern = (beside.parent_path() / name).string();
  if (!::mkdtemp(pattern.data())) {
    throw files::FileError(files::SystemProblem(named, "create a folder beside it", errno));
  }
  return pattern;
}

}  // namespace

StagedFolder::StagedFolder(const fs::path& target, bool force) : named_(target) {
  target_ = fs::absolute(files::WriteTarget(target)).lexically_normal();
  if (!target_.has_filename()) target_ = target_.parent_path();
  struct stat info {};
  if (::stat(target_.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) {
      throw files::FileError(files::SystemProblem(named_, "write the folder", ENOTDIR));
    }
    std::error_code error;
    const bool empty = fs::is_empty(target_, error);
    if (error) throw files::FileError(files::Problem(named_, "write the folder", error.message()));
    if (!empty && !force) {
      throw files::FileError(files::Problem(named_, "write the folder",
                                            "it exists and is not empty (--force replaces it)"));
    }
  } else if (errno != ENOENT) {
    throw files::FileError(files::SystemProblem(named_, "write the folder", errno));
  }
  std::error_code error;
  fs::create_directories(target_.parent_path(), error);
  if (error) {
    throw files::FileError(
        files::Problem(target_.parent_path(), "create the folder", error.message()));
  }
  staging_ = MakeTemporaryFolder(target_, named_, "");
  ::chmod(
      staging_.c_str(), 0777 & ~[] {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return mask;
      }());
}

StagedFolder::~StagedFolder() {
  if (committed_) return;
  std::error_code ignored;
  fs::remove_all(staging_, ignored);
}

void StagedFolder::Commit() {
  // An empty folder (or none) is replaced by the rename itself; a full one is moved aside first.
  if (::rename(staging_.c_str(), target_.c_str()) == 0) {
    committed_ = true;
    return;
  }
  if (errno != ENOTEMPTY && errno != EEXIST) {
    throw files::FileError(files::SystemProblem(named_, "move the folder into place", errno));
  }
  const fs::path old = MakeTemporaryFolder(target_, named_, ".old");
  if (::rename(target_.c_str(), old.c_str()) != 0) {
    const int error = errno;
    ::rmdir(old.c_str());
    throw files::FileError(files::SystemProblem(named_, "move the old folder aside", error));
  }
  if (::rename(staging_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    ::rename(old.c_str(), target_.c_str());
    throw files::FileError(files::SystemProblem(named_, "move the folder into place", error));
  }
  committed_ = true;
  std::error_code ignored;
  fs::remove_all(old, ignored);
}

}  // namespace tools
