#pragma once
// One file a command writes, checked from the start and replaced only at the end: made when the
// command starts (its folder held open, a lock beside it, every check done), written whole
// through a file without a name, and swapped in only if what is at the target is still what was
// checked. A second zintool on the same target fails at once; a signal leaves nothing behind.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/output_guard.h"

namespace files {

class FileOutput {
 public:
  // `path` is followed through its links; `inputs` are the command's inputs, which the output
  // may not be nor lie in.
  explicit FileOutput(const std::filesystem::path& path,
                      const std::vector<std::filesystem::path>& inputs = {});
  ~FileOutput();
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;

  // Writes the file whole (execute bits where it may be read, with `executable`). A file that is
  // replaced keeps its permissions; a new one gets the usual ones.
  void Write(std::span<const uint8_t> bytes, bool executable = false);

 private:
  std::filesystem::path named_, target_;
  std::string name_;
  std::optional<OpenFolder> parent_;
  std::optional<TargetLock> lock_;
  std::optional<FileId> checked_;
  mode_t mode_ = 0;
};

// Writes `bytes` as the file at `path` (or at the end of its links), whole or not at all, as a
// FileOutput does. A file that is replaced keeps its permissions; a new one gets the usual ones
// (and execute bits).
void WriteAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                     bool executable = false);

}  // namespace files
