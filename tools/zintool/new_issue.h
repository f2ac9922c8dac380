#pragma once
// zintool new: a source folder that packs as it stands, its pictures carrying the title.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

#include "container/layout.h"
#include "tools/zintool/subcommand.h"

namespace tools {

// The title a new issue's pictures and contents carry unless `new --title` names one.
inline constexpr const char* kDefaultTitle = "MY MAGAZINE";

struct NewOptions {
  std::filesystem::path folder;
  bool force = false;
  std::string title = kDefaultTitle;
  std::string date;
};

int NewIssue(const NewOptions& options, std::ostream& out, std::ostream& err);
void RegisterNew(CLI::App& app, const Streams& io, Chosen& chosen);

// contents.txt of a new issue: the title, and 31 entries under headings.
std::string NewContents(const std::string& title);
// articles/NN.txt of a new issue: a title and a few lines that say what goes there.
std::string NewArticle(int n);
// slots.txt: every block's byte budget.
std::string SlotsText();
// README.txt: the rules an issue's files follow.
std::string RulesText();

}  // namespace tools
