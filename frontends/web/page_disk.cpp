/*
 * Serves the page's files to the machine's host-disk calls from memory. PutFile stores bytes under
 * a shared pointer by path. Open shares that pointer into a descriptor slot, so replacing a path
 * later leaves open files reading their old bytes. Size, ReadAt and Close find the slot through
 * Opened, and Close frees the slot for reuse.
 */
#include "frontends/web/page_disk.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "platform/host_disk.h"

namespace {

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

// The files handed over, by path.
std::map<std::string, Bytes> handed;
// Open files by descriptor: the slot's index. An empty slot is free.
std::vector<Bytes> openFiles;

// Negative, out-of-range and closed descriptors all give null, which callers turn into EBADF.
const std::vector<uint8_t>* Opened(int fd) {
  if (fd < 0 || static_cast<size_t>(fd) >= openFiles.size() || !openFiles[fd]) return nullptr;
  return openFiles[fd].get();
}

}  // namespace

namespace frontend::page {

void PutFile(const std::string& path, std::vector<uint8_t> bytes) {
  handed[path] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

}  // namespace frontend::page

namespace platform::host_disk {

HostFile Open(const char* path) {
  HostFile file;
  const auto found = handed.find(path);
  if (found == handed.end()) {
    file.error = ENOENT;
    return file;
  }
  // The lowest free slot is reused: with 0 closed and 1 open, the next open gets 0.
  auto slot = std::find(openFiles.begin(), openFiles.end(), nullptr);
  if (slot == openFiles.end()) slot = openFiles.insert(openFiles.end(), nullptr);
  *slot = found->second;
  file.fd = static_cast<int>(slot - openFiles.begin());
  file.mode = S_IFREG;
  file.size = static_cast<off_t>(found->second->size());
  return file;
}

int Size(int fd, uint64_t& size) {
  const std::vector<uint8_t>* bytes = Opened(fd);
  if (!bytes) return EBADF;
  size = bytes->size();
  return 0;
}

int ReadAt(int fd, uint8_t* destination, uint32_t count, uint64_t offset, uint32_t& got) {
  const std::vector<uint8_t>* bytes = Opened(fd);
  if (!bytes) return EBADF;
  // An offset at or past the end reads 0 bytes and still succeeds. With size 10, offset 8 and
  // count 5, got is 2.
  got = offset < bytes->size()
            ? static_cast<uint32_t>(std::min<uint64_t>(count, bytes->size() - offset))
            : 0;
  if (got != 0) std::memcpy(destination, bytes->data() + offset, got);
  return 0;
}

int Close(int fd) {
  if (!Opened(fd)) return EBADF;
  openFiles[fd].reset();
  return 0;
}

}  // namespace platform::host_disk
