#pragma once
// The authoring tool's commands. Each returns the process exit code and writes one clear line
// to `err` on failure.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "authoring/container_image.h"
#include "files/file_io.h"

namespace tools {

namespace fs = std::filesystem;

// The most the tool reads of one file: an issue is a few hundred KB, a text a few KB.
inline constexpr size_t kMostContainerBytes = 64 * files::kMiB;
inline constexpr size_t kMostTextBytes = 16 * files::kMiB;

struct SourceIssue {
  IssueData data;
  std::vector<std::string> warnings;
  std::vector<std::string> texts;  // the encoded blocks before padding, for the report
};

// Reads a source folder: contents.txt, articles/01.txt..31.txt, intro.png, main.png (the two
// pictures may come from elsewhere). Throws ToolError on the first error.
SourceIssue LoadSource(const fs::path& folder, const fs::path& intro = {},
                       const fs::path& main = {}, bool wrap = false);

struct PackOptions {
  fs::path source, output, reader, intro, main;
  bool wrap = false;  // reflow the articles' plain paragraphs to 39 columns
};
int Pack(const PackOptions& options, std::ostream& out, std::ostream& err);
int Check(const fs::path& path, std::ostream& out, std::ostream& err);
int Extract(const fs::path& container, const fs::path& folder, std::ostream& out,
            std::ostream& err);
int Preview(const fs::path& container, const std::string& script, const fs::path& folder,
            const std::vector<uint64_t>& frames, bool mouse, std::ostream& out, std::ostream& err);
int Graft(const fs::path& old, const fs::path& output, const fs::path& reader, std::ostream& out,
          std::ostream& err);

// The native reader beside the running tool.
fs::path DefaultReader();

}  // namespace tools
