#pragma once
// A file's content as a short name: 128 bits of XXH3 in 32 hex digits. It tells whether a file
// is still as the tool wrote it, and names content-addressed files; it is not a signature.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace files {

std::string ContentHash(std::span<const uint8_t> bytes);
std::string ContentHash(const std::string& text);

// The hash and size of the regular file at `path`, read in pieces (memory stays small whatever
// its size); throws FileError when it can't be read.
struct FileDigest {
  uint64_t size = 0;
  std::string hash;
};
FileDigest DigestFile(const std::filesystem::path& path);
// The same for a file already open for reading, from its start.
FileDigest DigestOpenFile(int fd, const std::filesystem::path& named);

}  // namespace files
