#pragma once
// The authoring tool's commands. Each returns the process exit code and writes one clear line
// to `err` on failure.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "container/container_image.h"

namespace tools {

namespace fs = std::filesystem;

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
// Writes a file whole or not at all: a temporary beside it, then a rename.
void WriteAtomically(const fs::path& path, const std::vector<uint8_t>& bytes, bool executable);
std::vector<uint8_t> ReadWhole(const fs::path& path);

}  // namespace tools
