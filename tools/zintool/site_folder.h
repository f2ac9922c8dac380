#pragma once
// Files written plainly into a site's staged folder, which is synced once and renamed into place
// whole (the staged folder itself keeps the rules for a target that exists).
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tools {

// A new file in the staged folder, written plainly (the folder is synced before it is renamed).
void WriteNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);
void WriteNewFile(const std::filesystem::path& path, const std::string& text);
// Every file written so far on the folder's file system on disk.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace tools
