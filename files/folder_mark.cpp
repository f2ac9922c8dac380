/*
 * Writes, reads and checks the mark carried by a folder the tool writes. FormatMark turns a
 * FolderMark into lines of text: a header, a kind line, then one line per folder or file.
 * ParseMark reads those lines back and refuses anything not in exactly that form. ListFolder
 * builds a mark from what is on disk, and CheckOwnership reads the mark inside a folder and walks
 * the folder against it, counting every entry that differs. Both walks key entries by their path
 * relative to the folder with '/' between names, the same keys the mark holds.
 */
#include "files/folder_mark.h"

#include <sys/stat.h>

#include <cstring>
#include <sstream>

#include "files/content_hash.h"
#include "files/file_io.h"

namespace files {

namespace fs = std::filesystem;

namespace {

// The first line of every mark; ParseMark refuses any text whose first line is not exactly this.
constexpr const char* kHeader = "zintool folder 2";

const char* KindWord(FolderKind kind) {
  switch (kind) {
    case FolderKind::kSource:
      return "source";
    case FolderKind::kSite:
      return "site";
    case FolderKind::kPreview:
      return "preview";
  }
  return "source";
}

// A path on one line: backslash and line ends escaped.
std::string Escape(const std::string& path) {
  // For example a name holding a line end between a and b is written as a\nb with a literal
  // backslash, so each entry stays on one line; Unescape undoes exactly these two escapes.
  std::string text;
  for (const char c : path) {
    if (c == '\\') {
      text += "\\\\";
    } else if (c == '\n') {
      text += "\\n";
    } else {
      text += c;
    }
  }
  return text;
}

// Reverses Escape, giving nothing when a backslash ends the text or is followed by anything but a
// backslash or n, so a mark holding such a line is no mark at all.
std::optional<std::string> Unescape(const std::string& text) {
  std::string path;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      path += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    if (text[i] == '\\') {
      path += '\\';
    } else if (text[i] == 'n') {
      path += '\n';
    } else {
      return std::nullopt;
    }
  }
  return path;
}

// generic_string puts '/' between names, the form of the mark's keys, so lookups agree with what
// FormatMark wrote.
std::string Relative(const fs::path& root, const fs::path& path) {
  return path.lexically_relative(root).generic_string();
}

}  // namespace

std::string Describe(FolderKind kind) {
  switch (kind) {
    case FolderKind::kSource:
      return "a source folder (zintool new or extract wrote it)";
    case FolderKind::kSite:
      return "a site (zintool site wrote it)";
    case FolderKind::kPreview:
      return "a preview folder (zintool preview wrote it)";
  }
  return "";
}

std::string FormatMark(const FolderMark& mark) {
  std::string text = kHeader;
  text += "\n# zintool replaces this folder only while every file in it is as listed here.\n";
  text += "kind ";
  text += KindWord(mark.kind);
  text += "\n";
  for (const auto& [path, file] : mark.files) {
    if (file.folder) {
      text += "folder - " + Escape(path) + "\n";
    } else {
      text += "file " + file.hash + " " + std::to_string(file.size) + " " + Escape(path) + "\n";
    }
  }
  return text;
}

std::optional<FolderMark> ParseMark(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) return std::nullopt;
  FolderMark mark;
  bool kind = false;
  while (std::getline(lines, line)) {
    // Empty lines and comment lines, such as the one FormatMark writes under the header, are
    // skipped wherever they stand.
    if (line.empty() || line[0] == '#') continue;
    if (line.starts_with("kind ")) {
      const std::string word = line.substr(5);
      if (word == "source") {
        mark.kind = FolderKind::kSource;
      } else if (word == "site") {
        mark.kind = FolderKind::kSite;
      } else if (word == "preview") {
        mark.kind = FolderKind::kPreview;
      } else {
        return std::nullopt;
      }
      // A kind line may come more than once and the last one counts; a mark with none is refused
      // at the end.
      kind = true;
    } else if (line.starts_with("folder - ")) {
      const auto path = Unescape(line.substr(9));
      // An empty folder path is refused, since it would name the folder itself.
      if (!path || path->empty()) return std::nullopt;
      mark.files[*path].folder = true;
    } else if (line.starts_with("file ")) {
      std::istringstream fields(line.substr(5));
      MarkedFile file;
      std::string size;
      // The hash must be exactly 32 characters and the size only digits, at most 19 of them, so
      // std::stoull below can't overflow a 64-bit size.
      if (!(fields >> file.hash >> size) || file.hash.size() != 32 || size.empty() ||
          size.find_first_not_of("0123456789") != std::string::npos || size.size() > 19) {
        return std::nullopt;
      }
      file.size = std::stoull(size);
      // Where the path begins: after "file ", the hash, a space, the size and a space. For a size
      // of 120 that is 5 + 32 + 1 + 3 + 1 = 42; a line ending there has no path and is refused.
      const size_t at = 5 + 32 + 1 + size.size() + 1;
      if (line.size() <= at) return std::nullopt;
      const auto path = Unescape(line.substr(at));
      if (!path) return std::nullopt;
      mark.files[*path] = file;
    } else {
      return std::nullopt;
    }
  }
  if (!kind) return std::nullopt;
  return mark;
}

FolderMark ListFolder(const fs::path& root, FolderKind kind, const fs::path& shown,
                      const std::map<std::string, FileDigest>& known) {
  FolderMark mark;
  mark.kind = kind;
  std::error_code error;
  // An error from the iterator ends the walk and the throw after the loop reports it, so a partial
  // listing is not returned.
  for (fs::recursive_directory_iterator it(root, error), end; it != end; it.increment(error)) {
    if (error) break;
    const std::string relative = Relative(root, it->path());
    if (relative == kFolderMark) continue;
    // symlink_status looks at a link itself, so a link is neither folder nor regular file here and
    // reaches the throw below.
    const fs::file_status status = it->symlink_status(error);
    if (error) break;
    if (fs::is_directory(status)) {
      mark.files[relative].folder = true;
    } else if (fs::is_regular_file(status)) {
      const auto digest = known.find(relative);
      // A digest found in `known` under the same relative path is used as given, so a file is read
      // only when it is not there.
      const FileDigest file = digest != known.end() ? digest->second : DigestFile(it->path());
      mark.files[relative] = {file.size, file.hash, false};
    } else {
      throw FileError(shown / relative, "write", "not a regular file");
    }
  }
  if (error) throw FileError(shown, "list the folder it wrote", error.message());
  return mark;
}

Ownership CheckOwnership(const fs::path& root, FolderKind kind, const fs::path& shownAs,
                         size_t most) {
  Ownership result;
  // Every difference is counted in `found`, but only the first `most` are kept as words; Owned
  // looks only at the count.
  const auto differ = [&](const std::string& what) {
    if (result.differences.size() < most) result.differences.push_back(what);
    ++result.found;
  };
  std::string text;
  try {
    // Any failure to read the mark, such as its absence, a size over 64 MiB or a file that is not
    // regular, is reported as the folder not being the tool's.
    const std::vector<uint8_t> bytes = ReadWhole(root / kFolderMark, 64 * kMiB);
    text.assign(bytes.begin(), bytes.end());
  } catch (const FileError&) {
    differ("zintool did not write it (it has no " + std::string(kFolderMark) + ")");
    return result;
  }
  result.mark = ParseMark(text);
  if (!result.mark) {
    differ("its " + std::string(kFolderMark) +
           " lists no files (an older zintool wrote it, or someone else did)");
    return result;
  }
  // A kind that differs is one difference, but the walk still goes on so the folder's other
  // differences are counted too.
  if (result.mark->kind != kind) {
    differ("it is " + Describe(result.mark->kind) + ", not " + Describe(kind));
  }
  const auto& listed = result.mark->files;
  const std::string shown = Shown(shownAs);
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; it != end; it.increment(error)) {
    if (error) break;
    const std::string relative = Relative(root, it->path());
    if (relative == kFolderMark) continue;
    const std::string name = Shown(shownAs / relative);
    const fs::file_status status = it->symlink_status(error);
    if (error) break;
    const auto found = listed.find(relative);
    if (fs::is_directory(status)) {
      // A folder is ours when it is listed; anything in one that is not goes unread.
      if (found == listed.end() || !found->second.folder) {
        differ(name + " was not written by zintool");
        // The walk does not enter it, so its contents add no further differences.
        it.disable_recursion_pending();
      }
      continue;
    }
    if (found == listed.end() || found->second.folder || !fs::is_regular_file(status)) {
      differ(name + (fs::is_symlink(status) ? " is a link zintool did not make"
                                            : " was not written by zintool"));
      continue;
    }
    struct stat info {};
    // The size is compared before the content is hashed, so a file of another size is reported
    // without being read.
    if (::lstat(it->path().c_str(), &info) != 0 ||
        static_cast<uint64_t>(info.st_size) != found->second.size) {
      differ(name + " was changed");
      continue;
    }
    FileDigest digest;
    try {
      digest = DigestFile(it->path());
    } catch (const FileError& e) {
      differ(name + " can't be read (" + e.Reason() + ")");
      continue;
    }
    if (digest.hash != found->second.hash) differ(name + " was changed");
  }
  // A folder that can't be listed whole can't be known to be ours.
  if (error) differ(shown + " can't be listed whole (" + error.message() + ")");
  return result;
}

}  // namespace files
