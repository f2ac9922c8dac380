#pragma once
// What `zintool new` writes: a source folder that packs as it stands.
#include <cstdint>
#include <string>

#include "container/layout.h"

namespace tools {

// The title a new issue's pictures and contents carry unless `new --title` names one.
inline constexpr const char* kDefaultTitle = "MY MAGAZINE";

// contents.txt of a new issue: the title, and 31 entries under headings.
std::string NewContents(const std::string& title);
// articles/NN.txt of a new issue: a title and a few lines that say what goes there.
std::string NewArticle(int n);
// slots.txt: every block's byte budget.
std::string SlotsText();
// README.txt: the rules an issue's files follow.
std::string RulesText();

}  // namespace tools
