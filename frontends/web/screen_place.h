#pragma once
// Where the reader is, for the page's address and title, as the program keeps it
// (reader/shown_place.h), with what its own tables say about that place: the contents pages'
// entries, the article's page count and its title line. Read only; nothing is laid out again.
#include <string>
#include <utility>
#include <vector>

namespace frontend {

struct Place {
  // Contents page `page` of `pages`, `selected` under the bar, each page's entries as
  // (first, last) (0, 0 for a page without any); or article `article` at its screen page
  // `page` of `pages`, headed `title` (its first line that is not blank, in UTF-8).
  int article = 0;
  int page = 0;  // 0: no place (the intro, or no text on the screen)
  int pages = 0;
  int selected = 0;
  std::vector<std::pair<int, int>> entries;
  std::string title;
  bool operator==(const Place&) const = default;
};

// The place the program has reached; no place while `textShown` is false.
Place PlaceShown(bool textShown);

}  // namespace frontend
