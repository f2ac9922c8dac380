#pragma once
// zintool check: a container or a source folder, its blocks against their slots and every
// problem; exit 1 on errors (and on warnings with --strict).
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iosfwd>

#include "tools/zintool/subcommand.h"

namespace tools {

struct CheckOptions {
  std::filesystem::path path;
  bool strict = false;
  bool ascii = false;  // read the texts as pack --ascii does
};

int Check(const CheckOptions& options, std::ostream& out, std::ostream& err);
void RegisterCheck(CLI::App& app, const Streams& io, Chosen& chosen);

}  // namespace tools
