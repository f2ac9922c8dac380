#pragma once
// An issue's data read from any file that ends with them: a container, a data file, an old
// issue. Only the last 145,577 bytes are read, whatever the file's size.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "authoring/container_image.h"

namespace tools {

std::vector<uint8_t> ReadIssueBytes(const std::filesystem::path& path);
// The data split into pictures and blocks; throws files::FileError naming the file when it is
// shorter than an issue.
IssueData SplitIssue(std::span<const uint8_t> bytes, const std::filesystem::path& path);
IssueData ReadIssue(const std::filesystem::path& path);

}  // namespace tools
