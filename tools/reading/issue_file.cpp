/*
 * Reads the tail of a file that holds an issue and splits it into pictures and blocks, turning a
 * failed split into a FileError that names the file and the splitter's reason.
 */
#include "tools/reading/issue_file.h"

#include "files/file_io.h"

namespace tools {

std::vector<uint8_t> ReadIssueBytes(const std::filesystem::path& path) {
  return files::ReadTail(path, kDataBytes);
}

IssueData SplitIssue(std::span<const uint8_t> bytes, const std::filesystem::path& path) {
  std::string problem;
  std::optional<IssueData> issue = TrySplitContainer(bytes, problem);
  if (!issue) throw files::FileError(path, "read the issue", problem);
  return std::move(*issue);
}

IssueData ReadIssue(const std::filesystem::path& path) {
  return SplitIssue(ReadIssueBytes(path), path);
}

}  // namespace tools
