#pragma once
// What the tool owns. Every folder it writes whole (a source folder from new or extract, a site,
// a preview's pictures) gets a mark, the file ".zintool", that lists every file it wrote with
// its size and content hash, and the folder's kind. The tool owns such a folder only while it is
// exactly as listed: a file changed, added or linked in by anyone else makes it the user's.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "files/content_hash.h"

namespace files {

inline constexpr const char* kFolderMark = ".zintool";

enum class FolderKind { kSource, kSite, kPreview };

// "a source folder", "a site", "a preview folder"
std::string Describe(FolderKind kind);

struct MarkedFile {
  uint64_t size = 0;
  std::string hash;  // ContentHash of its bytes; empty for a folder
  bool folder = false;
};

struct FolderMark {
  FolderKind kind = FolderKind::kSource;
  std::map<std::string, MarkedFile> files;  // by path relative to the folder, '/' between names
};

std::string FormatMark(const FolderMark& mark);
// The mark's text parsed; nothing when it is not a mark of this kind of listing (an older
// tool's mark, or any other file of that name).
std::optional<FolderMark> ParseMark(const std::string& text);

// Lists the folder `root` as a mark of `kind`: every folder and regular file in it (the mark
// itself left out), each file hashed unless `known` already gives its digest. Throws FileError,
// naming the file under `shown`, on anything else (a link, a device).
FolderMark ListFolder(const std::filesystem::path& root, FolderKind kind,
                      const std::filesystem::path& shown,
                      const std::map<std::string, FileDigest>& known = {});

// Why `root` is not the tool's to replace as a folder of `kind`, in a few words each ("a/b was
// changed", "a/.git was not written by zintool"); empty when it is: it carries a mark of that
// kind and holds exactly what the mark lists, byte for byte. Files the mark lists that are gone
// are no obstacle (nothing of the user's is in them). At most `most` reasons are given; the
// count of all is in `found`.
struct Ownership {
  std::vector<std::string> differences;
  size_t found = 0;
  std::optional<FolderMark> mark;  // the mark as read, when there was one
  bool Owned() const { return found == 0; }
};
// `shown` names the folder in the reasons (the path as the user gave it).
Ownership CheckOwnership(const std::filesystem::path& root, FolderKind kind,
                         const std::filesystem::path& shown, size_t most = 3);

}  // namespace files
