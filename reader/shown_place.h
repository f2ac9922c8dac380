#pragma once
// Where the reader stands, kept as it goes: the contents page and its selected entry, or the
// article and its screen page. The program never reads it back; a front end may look, to tell
// the host where the reader is (the page's address and title).
#include <cstdint>

struct ShownPlace {
  uint16_t article = 0;   // the article shown (1..31), 0 on the contents pages
  uint16_t page = 0;      // the contents page or the article's screen page shown; 0 before any
  uint16_t selected = 0;  // on a contents page, the entry under the bar
};
inline ShownPlace shownPlace;
