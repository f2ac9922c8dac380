#pragma once
// zintool extract: a container's pictures as indexed PNGs and its texts as UTF-8, a source
// folder that packs back to the same bytes.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iosfwd>

#include "tools/zintool/subcommand.h"

namespace tools {

struct ExtractOptions {
  std::filesystem::path container, folder;
  bool force = false;
};

int Extract(const ExtractOptions& options, std::ostream& out, std::ostream& err);
void RegisterExtract(CLI::App& app, const Streams& io, Chosen& chosen);

}  // namespace tools
