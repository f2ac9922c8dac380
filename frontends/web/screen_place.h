#pragma once
// Where the reader is, for the page's address and title: the article whose screen page is
// shown, its title line, and the contents page's layout, read from the screen and the issue's
// text blocks only (the program keeps its own state to itself).
#include <string>

#include "platform/machine.h"

namespace frontend {

// A new run starts: its text blocks are not loaded yet (the last run's went with its machine).
void ForgetTextBlocks();

// The article (1..31) whose screen page `screen` shows, or 0 when it shows none. Where pages
// of several articles look the same, the one nearest `near` is taken.
int ArticleOnScreen(const platform::ScreenView& screen, int near);

// The article's first line that is not blank, without its outer spaces, in UTF-8.
std::string ArticleTitle(int article);

// The contents pages' entries as "FIRST-LAST" per page, separated by spaces ("1-15 16-31");
// a page without entries is "0-0".
std::string ContentsPageEntries();

}  // namespace frontend
