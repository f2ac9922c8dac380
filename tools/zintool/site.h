#pragma once
// zintool site: many issues as one static folder, a shelf. Each issue's data stored once under a
// name from its file's name, its cover, its pictures and a text edition; the shelf page with a
// search over a compact index; and a copy of the reader page that opens any of them.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/zintool/subcommand.h"

namespace tools {

struct SiteOptions {
  std::filesystem::path output;
  std::vector<std::filesystem::path> inputs;  // containers, data files or source folders
  std::string title = "Issues";               // the shelf's heading
  std::string lang = "en";                    // the texts' language, for the pages' lang
  std::filesystem::path page;                 // the reader page's folder; empty: found
  bool force = false;                         // replace a site zintool wrote
  bool keepGoing = false;                     // skip inputs that are no issue
  bool progress = false;                      // a progress line (on a terminal)
};

int Site(const SiteOptions& options, std::ostream& out, std::ostream& err);
void RegisterSite(CLI::App& app, const Streams& io, Chosen& chosen);

// The reader page's folder as scripts/web.sh builds it: installed under share/zintal/web/ beside
// the tool's bin/, or in the build tree (build/web/site, or build-web/site beside build/). Fills
// `tried` with the places looked at; empty when none holds the page.
std::filesystem::path FindReaderPage(std::vector<std::filesystem::path>& tried);

}  // namespace tools
