#pragma once
// Whole files in and out, for the tools and the screenshots. Reading never blocks and never
// takes more than a cap: only regular files are read, opened without waiting (a FIFO or a
// device is refused, not waited on). Writing goes to a temporary beside the target that is
// renamed over it once every byte is on disk, so a file is written whole or not at all; a
// symbolic link is followed and its target replaced, and a target that exists but is not a
// regular file is refused. Every failure is a FileError of one line: the file, what was being
// done, and the system's reason.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace files {

// A failure with what it concerns: the file, what was being done, and why. Its message is
// "PATH: can't DOING: REASON" ("PATH: REASON" without DOING; only the reason when built from a
// message alone).
class FileError : public std::runtime_error {
 public:
  explicit FileError(const std::string& message) : std::runtime_error(message), reason_(message) {}
  FileError(std::filesystem::path path, std::string doing, std::string reason);
  const std::filesystem::path& Path() const { return path_; }
  const std::string& Doing() const { return doing_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::filesystem::path path_;
  std::string doing_, reason_;
};

inline constexpr size_t kMiB = size_t{1} << 20;

// A name as it may be printed: control characters (an escape sequence in a file's name) written
// as \xNN, so nothing a name holds reaches the terminal raw.
std::string Shown(const std::filesystem::path& path);
std::string Shown(const std::string& text);

// The running program's own file (`fallback` made absolute when the system does not say).
std::filesystem::path ThisProgram(const std::filesystem::path& fallback = "zintool");

// Why a file of this type (st_mode) is not one the tools read or replace: "it is a device, not a
// regular file".
std::string TypeProblem(mode_t mode);

// "PATH: can't DOING: REASON", the form of every message.
std::string Problem(const std::filesystem::path& path, const std::string& doing,
                    const std::string& reason);
// The same with the reason for an errno value.
std::string SystemProblem(const std::filesystem::path& path, const std::string& doing, int error);

// The whole of a regular file of at most `cap` bytes.
std::vector<uint8_t> ReadWhole(const std::filesystem::path& path, size_t cap);

// The last `count` bytes of a regular file of any size (all of it when it is shorter), read
// where its size says they are: a file that reports 0 bytes gives none.
std::vector<uint8_t> ReadTail(const std::filesystem::path& path, size_t count);

// Where a write to `path` lands: the end of its chain of symbolic links.
std::filesystem::path WriteTarget(const std::filesystem::path& path);
// Throws unless `path` can be replaced by a regular file: it is one, or it does not exist.
void RequireReplaceable(const std::filesystem::path& path);

}  // namespace files
