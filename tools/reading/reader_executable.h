#pragma once
// The native reader that pack and graft put in front of an issue.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace tools {

// Beside the running tool (an install) or one folder up (the build tree).
std::filesystem::path DefaultReader();
// The reader's bytes; throws files::FileError unless the file is our reader executable.
std::vector<uint8_t> ReadReader(const std::filesystem::path& path);

}  // namespace tools
