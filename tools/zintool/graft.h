#pragma once
// zintool graft: the last 145,577 bytes of any issue behind the native reader.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iosfwd>

#include "tools/zintool/subcommand.h"

namespace tools {

struct GraftOptions {
  std::filesystem::path container, output, reader;
  bool force = false;  // graft data the reader can't read as an issue
};

int Graft(const GraftOptions& options, std::ostream& out, std::ostream& err);
void RegisterGraft(CLI::App& app, const Streams& io, Chosen& chosen);

}  // namespace tools
