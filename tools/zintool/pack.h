#pragma once
// zintool pack: a source folder behind the native reader, as one container.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iosfwd>

#include "tools/reading/source_folder.h"
#include "tools/zintool/subcommand.h"

namespace tools {

struct PackOptions {
  std::filesystem::path source, output, reader;
  SourceOptions from;
};

int Pack(const PackOptions& options, std::ostream& out, std::ostream& err);
void RegisterPack(CLI::App& app, const Streams& io, Chosen& chosen);

}  // namespace tools
