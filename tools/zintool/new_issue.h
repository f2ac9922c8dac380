#pragma once
// What `zintool new` writes: a source folder that packs as it stands.
#include <cstdint>
#include <span>
#include <string>

#include "container/layout.h"

namespace tools {

// The built-in issue's two pictures as PNG files, embedded at build time.
extern const std::span<const uint8_t> kNewIntroPng;
extern const std::span<const uint8_t> kNewMainPng;

// contents.txt of a new issue: 31 entries under headings.
std::string NewContents();
// articles/NN.txt of a new issue: a title and a few lines that say what goes there.
std::string NewArticle(int n);
// slots.txt: every block's byte budget.
std::string SlotsText();
// README.txt: the rules an issue's files follow.
std::string RulesText();

}  // namespace tools
