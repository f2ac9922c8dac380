#pragma once
// zintool site: many issues as one static web site, a shelf (tools/shelf/). This file reads the
// inputs as pack and check do and hands them to the shelf.
#include <CLI/CLI.hpp>

#include <iosfwd>

#include "tools/shelf/shelf.h"
#include "tools/zintool/subcommand.h"

namespace tools {

// The shelf's options as the command line gives them.
using SiteOptions = shelf::Options;

int Site(const SiteOptions& options, std::ostream& out, std::ostream& err);
void RegisterSite(CLI::App& app, const Streams& io, Chosen& chosen);

}  // namespace tools
