#pragma once
// The reader's command line: [ISSUE] [--fullscreen] [--scale N], --help, --version.
//
// Parsed here rather than with an option library: the reader has three options, and a parser
// built on streams would start the C++ stream and locale machinery in every window for them
// (about 0.7 MiB of resident memory, docs/performance.md). The tools keep their option library.
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace frontend {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  std::optional<std::filesystem::path> issue;
  bool fullscreen = false;
  int scale = 0;      // 0: not given
  std::string error;  // what was wrong, for kUsageError
};

// `arguments` without the program's name.
CommandLine ParseCommandLine(std::span<const char* const> arguments);

// The --help text, `name` being the program's name; `about` is the first paragraph.
std::string CommandLineHelp(const std::string& name, const std::string& about);

}  // namespace frontend
