/*
 * Puts each shelf file into the staged folder, or keeps the replaced site's file when that site
 * lists the same path as a file with the same size and hash. Every path's hash is recorded either
 * way, and the written and kept counts are updated. Put and Copy decide one file at a time;
 * KeepAll keeps a group of files all or none, on the old listing alone.
 */
#include "tools/shelf/site_writer.h"

#include "files/content_hash.h"
#include "files/file_io.h"
#include "files/staged_folder.h"

namespace shelf {

namespace fs = std::filesystem;

bool SiteWriter::KeepSame(const std::string& relative, uint64_t size, const std::string& hash) {
  const auto& previous = staged_.Previous();
  // With no site being replaced there is nothing to keep, and every file is written.
  if (!previous) return false;
  const auto listed = previous->files.find(relative);
  // A folder at that path, or a different size or hash, means the file is written anew.
  if (listed == previous->files.end() || listed->second.folder || listed->second.size != size ||
      listed->second.hash != hash) {
    return false;
  }
  try {
    staged_.Keep(relative);
  } catch (const files::FileError&) {
    return false;  // listed, but gone since: written anew
  }
  hashes_[relative] = hash;
  ++kept_;
  return true;
}

void SiteWriter::Put(const std::string& relative, std::span<const uint8_t> bytes) {
  // Hashed before the choice is made, so the hash is recorded whether the file is kept or written.
  const std::string hash = files::ContentHash(bytes);
  if (KeepSame(relative, bytes.size(), hash)) return;
  staged_.WriteUnsynced(relative, bytes);
  hashes_[relative] = hash;
  ++written_;
}

void SiteWriter::Put(const std::string& relative, const std::string& text) {
  Put(relative, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void SiteWriter::Copy(const std::string& relative, const fs::path& from) {
  // The source's size and hash decide whether the copy on the old site can stay.
  const files::FileDigest source = files::DigestFile(from);
  if (KeepSame(relative, source.size, source.hash)) return;
  staged_.WriteWith(relative, [&](const fs::path& at) {
    std::error_code error;
    fs::copy_file(from, at, error);
    if (error) throw files::FileError(at, "copy " + files::Shown(from) + " to it", error.message());
  });
  // The copy's own hash: the file may have changed since it was hashed above.
  hashes_[relative] = files::DigestFile(staged_.Path() / relative).hash;
  ++written_;
}

bool SiteWriter::KeepAll(const std::vector<std::string>& relatives) {
  const auto& previous = staged_.Previous();
  if (!previous) return false;
  for (const std::string& relative : relatives) {
    const auto listed = previous->files.find(relative);
    // Only presence as a file is checked here, not size or hash; checking all of them before
    // keeping any means a missing one leaves nothing to undo.
    if (listed == previous->files.end() || listed->second.folder) return false;
  }
  for (size_t i = 0; i < relatives.size(); ++i) {
    try {
      staged_.Keep(relatives[i]);
    } catch (const files::FileError&) {
      // Listed, but gone since: none of them kept, all written anew.
      for (size_t k = 0; k < i; ++k) {
        // Files kept so far are removed and their hashes dropped, so the caller can write the
        // whole group itself.
        std::error_code ignored;
        fs::remove(staged_.Path() / relatives[k], ignored);
        hashes_.erase(relatives[k]);
      }
      kept_ -= i;
      return false;
    }
    // The hash comes from the old listing, not from reading the file again.
    hashes_[relatives[i]] = previous->files.at(relatives[i]).hash;
    ++kept_;
  }
  return true;
}

}  // namespace shelf
