/*
 * Hashes bytes, strings and files with 128-bit XXH3 and writes the result as 32 lowercase hex
 * digits, high half first. Files are streamed through a per-thread buffer with pread from offset
 * 0, so the descriptor's own position is neither used nor moved. DigestFile opens the path without
 * following a final link and closes it on every way out.
 */
#include "files/content_hash.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "files/file_io.h"

namespace files {

namespace {

std::string Hex(XXH128_hash_t hash) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(32, '0');
  for (int i = 0; i < 16; ++i) {
    // Digit i of each half takes bits 63-4i down to 60-4i: i=0 is the top nibble and i=15 the
    // bottom one.
    text[static_cast<size_t>(i)] = kDigits[(hash.high64 >> (60 - 4 * i)) & 15];
    text[static_cast<size_t>(16 + i)] = kDigits[(hash.low64 >> (60 - 4 * i)) & 15];
  }
  return text;
}

}  // namespace

std::string ContentHash(std::span<const uint8_t> bytes) {
  return Hex(XXH3_128bits(bytes.data(), bytes.size()));
}

std::string ContentHash(const std::string& text) {
  return Hex(XXH3_128bits(text.data(), text.size()));
}

FileDigest DigestOpenFile(int fd, const std::filesystem::path& named) {
  XXH3_state_t* state = XXH3_createState();
  if (!state) throw FileError(named, "read", std::strerror(ENOMEM));
  XXH3_128bits_reset(state);
  // One buffer a thread, not filled: a folder's many small files are hashed one after another.
  constexpr size_t kBufferBytes = 256 * 1024;
  thread_local const std::unique_ptr<uint8_t[]> buffer =
      std::make_unique_for_overwrite<uint8_t[]>(kBufferBytes);
  FileDigest digest;
  off_t at = 0;
  while (true) {
    // Reading runs until a zero-length read, so the size is the count of bytes actually hashed,
    // not a size taken beforehand.
    const ssize_t got = ::pread(fd, buffer.get(), kBufferBytes, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      // The state is freed before throwing, because nothing else owns it.
      XXH3_freeState(state);
      throw FileError(named, "read", std::strerror(error));
    }
    if (got == 0) break;
    XXH3_128bits_update(state, buffer.get(), static_cast<size_t>(got));
    at += got;
  }
  digest.size = static_cast<uint64_t>(at);
  digest.hash = Hex(XXH3_128bits_digest(state));
  XXH3_freeState(state);
  return digest;
}

FileDigest DigestFile(const std::filesystem::path& path) {
  // O_NONBLOCK keeps the open of a named pipe from waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw FileError(path, "read", std::strerror(errno));
  try {
    FileDigest digest = DigestOpenFile(fd, path);
    ::close(fd);
    return digest;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

}  // namespace files
