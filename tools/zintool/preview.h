#pragma once
// zintool preview: the reader run without a window, a PNG after each scripted step.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/zintool/subcommand.h"

namespace tools {

struct PreviewOptions {
  std::filesystem::path container, folder;
  std::string script;
  std::vector<uint64_t> frames;  // also captured
  bool mouse = true;
  uint64_t frameLimit = 5'000'000;  // a run stopped there fails, saying so
};

int Preview(const PreviewOptions& options, std::ostream& out, std::ostream& err);
void RegisterPreview(CLI::App& app, const Streams& io, Chosen& chosen);

}  // namespace tools
