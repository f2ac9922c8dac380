#pragma once
// The host's files as the machine's file services reach them: opened for reading, measured,
// read at a place and closed. On a desktop they are the host's own files (host_disk.cpp); in a
// web page, the files the page has handed the machine (frontends/web/page_disk.cpp). Errors
// are errno values, which the file services turn into DOS errors.
#include <cstdint>

#include "platform/host_file.h"

namespace platform::host_disk {

// A regular file opened for reading; fd is -1 otherwise (see HostFile).
HostFile Open(const char* path);
// The file's size now, or an errno value.
int Size(int fd, uint64_t& size);
// Up to `count` bytes from `offset` into `destination`; `got` is 0 at the end. 0 or errno.
int ReadAt(int fd, uint8_t* destination, uint32_t count, uint64_t offset, uint32_t& got);
// 0 or an errno value.
int Close(int fd);

}  // namespace platform::host_disk
