#pragma once
// zintool picture: any PNG to a picture in one of the palettes, with what it cost.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iosfwd>
#include <string>

#include "tools/zintool/subcommand.h"

namespace tools {

struct PictureOptions {
  std::filesystem::path input, output;
  std::string palette = "intro";  // intro or main
  std::string dither = "none";    // none, ordered or diffusion
  bool fit = false;
};

int Picture(const PictureOptions& options, std::ostream& out, std::ostream& err);
void RegisterPicture(CLI::App& app, const Streams& io, Chosen& chosen);

}  // namespace tools
