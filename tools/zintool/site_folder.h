#pragma once
// The folder a site is written into: the rules for a target that exists, the marker that says
// zintool wrote a folder, and files written plainly into the staged folder (which is synced once
// and renamed into place whole).
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tools {

// The file that marks a folder zintool wrote; --force replaces only folders that hold it.
inline constexpr const char* kWrittenByToolMarker = ".zintool";

// Throws a FileError unless `target` may take the site: it does not exist, or it is an empty
// folder, or with `force` a folder holding the marker. A target that holds one of the inputs,
// the current folder or one of its ancestors, and the home folder are refused whatever `force`.
void RequireSiteTarget(const std::filesystem::path& target, bool force,
                       const std::vector<std::filesystem::path>& inputs);

// Writes the marker into a staged folder.
void WriteMarker(const std::filesystem::path& folder, const std::string& what);

// A new file in the staged folder, written plainly (the folder is synced before it is renamed).
void WriteNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);
void WriteNewFile(const std::filesystem::path& path, const std::string& text);
// Every file written so far on the folder's file system on disk.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace tools
