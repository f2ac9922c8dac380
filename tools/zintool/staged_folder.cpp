/*
 * Builds a folder in a hidden temporary folder beside its target, then moves it into the target's
 * place in one step. The constructor resolves and checks the target, takes the lock, checks again,
 * clears stale staging folders, then makes and marks the new staging folder. Every write goes
 * through WriteWith, so a failure names the target's path. WriteUnsynced files reach the disk only
 * through Sync, before Commit. Commit renames, exchanges or moves the old folder aside; without
 * Commit, the destructor removes the staging folder.
 */
#include "tools/zintool/staged_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/file_io.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

// Gives ".NAMEkind.": target "site" with kind ".old" gives ".site.old.", to which
// MakeTemporaryFolder adds the six X's that mkdtemp fills in.
std::string HiddenName(const fs::path& beside, const std::string& kind) {
  std::string name = ".";  // piece by piece: GCC 12 warns falsely about "." + std::string
  name += beside.filename().string();
  name += kind;
  name += ".";
  return name;
}

fs::path MakeTemporaryFolder(const fs::path& beside, const fs::path& named,
                             const std::string& kind) {
  // mkdtemp replaces XXXXXX inside pattern's own buffer and creates the folder, so pattern then
  // holds the new path.
  std::string pattern = (beside.parent_path() / (HiddenName(beside, kind) + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) {
    throw files::FileError(named, "create a folder beside it", std::strerror(errno));
  }
  return pattern;
}

// Staging folders a crash or SIGKILL left beside the target: ours by their name and mark.
// Called under the target's lock, so no live run of ours is using them.
void RemoveStaleStaging(const fs::path& target) {
  const std::string staging = HiddenName(target, ""), old = HiddenName(target, ".old");
  std::error_code error;
  for (fs::directory_iterator it(target.parent_path(), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    const auto matches = [&](const std::string& prefix) {
      // The exact length keeps the two prefixes apart: ".site.old.abc123" is 16 characters, so it
      // matches ".site.old." (10 + 6) but not ".site." (6 + 6).
      return name.size() == prefix.size() + 6 && name.starts_with(prefix);
    };
    if (!matches(staging) && !matches(old)) continue;
    std::error_code ignored;
    // Only real folders go, never a link named like one.
    if (!it->is_directory(ignored) || it->is_symlink(ignored)) continue;
    // An empty folder is one whose run stopped before it wrote its mark.
    if (fs::exists(it->path() / files::kFolderMark, ignored) || fs::is_empty(it->path(), ignored)) {
      fs::remove_all(it->path(), ignored);
    }
  }
}

}  // namespace

StagedFolder::StagedFolder(const fs::path& target, bool force, const std::vector<fs::path>& inputs)
    : named_(target) {
  // A trailing slash leaves an empty filename, so "/a/out/" is cut back to "/a/out".
  target_ = fs::absolute(files::WriteTarget(target)).lexically_normal();
  if (!target_.has_filename()) target_ = target_.parent_path();
  // Checked before anything is made, and again under the lock.
  files::RequireReplaceableFolder(named_, inputs, force);
  std::error_code error;
  fs::create_directories(target_.parent_path(), error);
  if (error) {
    throw files::FileError(
        files::Problem(target_.parent_path(), "create the folder", error.message()));
  }
  // The lock lies beside the target, so the parent folder has to exist first.
  lock_.emplace(target_, named_);
  // Another run may have changed the target before the lock was taken.
  files::RequireReplaceableFolder(named_, inputs, force);
  RemoveStaleStaging(target_);
  staging_ = MakeTemporaryFolder(target_, named_, "");
  registered_ = files::Temporary(staging_, true);
  ::chmod(
      staging_.c_str(), 0777 & ~[] {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return mask;
      }());
  const std::string mark =
      "zintool wrote this folder: extract --force and new --force may replace it.\n";
  files::WriteAtomically(staging_ / files::kFolderMark,
                         {reinterpret_cast<const uint8_t*>(mark.data()), mark.size()});
}

void StagedFolder::WriteWith(const fs::path& relative,
                             const std::function<void(const fs::path&)>& write) {
  try {
    write(staging_ / relative);
  } catch (const files::FileError& e) {
    // The inner error's action and reason are kept, with the temporary path swapped for the
    // target's; an empty action becomes "write".
    throw files::FileError(named_ / relative, e.Doing().empty() ? "write" : e.Doing(), e.Reason());
  }
}

void StagedFolder::Write(const fs::path& relative, std::span<const uint8_t> bytes) {
  WriteWith(relative, [&](const fs::path& at) { files::WriteAtomically(at, bytes); });
}

void StagedFolder::Write(const fs::path& relative, const std::string& text) {
  Write(relative, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void StagedFolder::WriteUnsynced(const fs::path& relative, std::span<const uint8_t> bytes) {
  std::error_code made;
  fs::create_directories((staging_ / relative).parent_path(), made);
  if (made) {
    throw files::FileError((named_ / relative).parent_path(), "create the folder", made.message());
  }
  WriteWith(relative, [&](const fs::path& at) {
    // With "x", opening fails if the file already exists.
    std::FILE* file = std::fopen(at.c_str(), "wbxe");  // a new file, closed on exec
    if (!file) throw files::FileError(at, "create", std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose may overwrite errno, so fwrite's error is saved first and is the one reported when
    // the write fell short.
    const int error = errno;
    if (std::fclose(file) != 0 || !written) {
      throw files::FileError(at, "write", std::strerror(written ? errno : error));
    }
  });
}

void StagedFolder::WriteUnsynced(const fs::path& relative, const std::string& text) {
  WriteUnsynced(relative, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void StagedFolder::Sync() {
  const int dir = ::open(staging_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // syncfs flushes the whole file system the folder lies on; errno is taken before close can
  // change it.
  const int error = dir < 0 || ::syncfs(dir) != 0 ? errno : 0;
  if (dir >= 0) ::close(dir);
  if (error) throw files::FileError(named_, "write the folder to disk", std::strerror(error));
}

StagedFolder::~StagedFolder() {
  if (committed_) return;
  std::error_code ignored;
  fs::remove_all(staging_, ignored);
}

void StagedFolder::Commit() {
  // An empty folder (or none) is replaced by the rename itself; a full one is swapped with the
  // new one in one step, and then removed from where the new one was.
  if (::rename(staging_.c_str(), target_.c_str()) == 0) {
    committed_ = true;
    registered_.Release();
    return;
  }
  if (errno != ENOTEMPTY && errno != EEXIST) {
    throw files::FileError(named_, "move the folder into place", std::strerror(errno));
  }
  // The exchange swaps both names atomically, so staging_ then names the old contents.
  if (::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
    committed_ = true;
    std::error_code ignored;
    fs::remove_all(staging_, ignored);  // now the old folder
    registered_.Release();
    return;
  }
  // A file system without the exchange: the old folder is moved aside first.
  const fs::path old = MakeTemporaryFolder(target_, named_, ".old");
  if (::rename(target_.c_str(), old.c_str()) != 0) {
    const int error = errno;
    ::rmdir(old.c_str());
    throw files::FileError(named_, "move the old folder aside", std::strerror(error));
  }
  if (::rename(staging_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    ::rename(old.c_str(), target_.c_str());
    throw files::FileError(named_, "move the folder into place", std::strerror(error));
  }
  committed_ = true;
  registered_.Release();
  std::error_code ignored;
  fs::remove_all(old, ignored);
}

}  // namespace tools
