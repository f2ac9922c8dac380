/*
 * Decides which file the program will open as its issue: a path from the command line, else
 * kContainerName in the current folder, else the running executable when data follow its ELF
 * image, else the installed issue. WhyUnopenable turns a failed open into a short reason, and
 * CarriesIssue finds where the ELF image ends from its headers. FindIssue adds each rejected place
 * to `tried` with its reason. It sets mapTo only when the chosen file is not the one in the
 * current folder.
 */
#include "frontends/sdl/issue_search.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "container/layout.h"
#include "platform/host_file.h"

namespace frontend {

namespace fs = std::filesystem;

namespace {

// Reads exactly `count` bytes at `offset`.
bool ReadAt(int fd, void* out, size_t count, off_t offset) {
  // A short read counts as failure, so a file that ends inside a header fails the check.
  return ::pread(fd, out, count, offset) == static_cast<ssize_t>(count);
}

}  // namespace

std::string WhyUnopenable(const fs::path& path) {
  // The descriptor only proves the file opens; it is closed at once.
  const platform::HostFile file = platform::OpenRegularForReading(path.c_str());
  if (file.fd >= 0) {
    ::close(file.fd);
    return {};
  }
  // A recorded errno means the open itself failed.
  if (file.error != 0) {
    return file.error == ENOENT   ? "no such file"
           : file.error == EACCES ? "permission denied"
                                  : std::strerror(file.error);
  }
  // With no errno recorded, the file was refused for its type, told apart by its mode.
  return S_ISDIR(file.mode) ? "is a directory" : "not a regular file";
}

bool CarriesIssue(const fs::path& executable) {
  const platform::HostFile file = platform::OpenRegularForReading(executable.c_str());
  const int fd = file.fd;
  if (fd < 0) return false;
  Elf64_Ehdr header{};
  bool carries = false;
  if (ReadAt(fd, &header, sizeof header, 0) &&
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64) {
    // The end starts at the end of the section header table; widening to 64 bits keeps the product
    // exact, e.g. offset 0x3000 plus 30 entries of 64 bytes gives 0x3780.
    uint64_t end = header.e_shoff + uint64_t{header.e_shnum} * header.e_shentsize;
    bool whole = true;
    // The loop stops at the first program header that can't be read, and the whole check then
    // fails.
    for (int i = 0; i < header.e_phnum && whole; ++i) {
      Elf64_Phdr segment{};
      whole = ReadAt(fd, &segment, sizeof segment,
                     static_cast<off_t>(header.e_phoff + uint64_t{header.e_phentsize} * i));
      end = std::max(end, segment.p_offset + segment.p_filesz);
    }
    // Only a 64-bit ELF with at least kDataBytes after the furthest end counts; anything else
    // returns false.
    carries = whole && static_cast<uint64_t>(file.size) >= end + kDataBytes;
  }
  ::close(fd);
  return carries;
}

IssueSearch FindIssue(const std::optional<fs::path>& given, const fs::path& self,
                      const fs::path& installed) {
  IssueSearch search;
  // A given path is final even when it can't be opened, and the fixed name is mapped to it.
  if (given) {
    search.mapTo = search.issue = *given;
    const std::string why = WhyUnopenable(*given);
    search.found = why.empty();
    if (!search.found) search.tried.push_back(given->string() + " (" + why + ")");
    return search;
  }
  const fs::path here = kContainerName;
  const std::string whyHere = WhyUnopenable(here);
  // Found in place: mapTo stays empty so the program opens the name where it is.
  if (whyHere.empty()) {
    search.issue = here;
    search.found = true;
    return search;
  }
  // The absolute path goes into `tried` so the message names the real place.
  search.tried.push_back((fs::current_path() / here).string() + " (" + whyHere + ")");
  if (CarriesIssue(self)) {
    search.mapTo = search.issue = self;
    search.found = true;
    return search;
  }
  search.tried.push_back(self.string() + " (no issue behind its code)");
  const std::string whyInstalled = WhyUnopenable(installed);
  // The installed issue is the last resort; issue and mapTo are set even when it fails, so the
  // error lines name it.
  search.mapTo = search.issue = installed;
  search.found = whyInstalled.empty();
  if (!search.found) search.tried.push_back(installed.string() + " (" + whyInstalled + ")");
  return search;
}

}  // namespace frontend
