#pragma once
// One issue's part of the shelf, from its data: what the shelf lists of it, its words for the
// search, its text edition, and its pictures as PNG files (the cover a quarter of the intro's
// size, the intro and the main screen whole).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/shelf/pages.h"
#include "tools/shelf/search_index.h"

namespace shelf {

// The shelf's entry for the data: name, opening lines and titles (folder and data file unset).
// `file` is the input's file name. Throws std::invalid_argument when the data are too short.
ShelfEntry Entry(std::span<const uint8_t> data, const std::string& file);

// The text edition and the words of an issue whose entry is `entry`.
struct IssueText {
  std::string textEdition;
  IssueWords words;
};
IssueText RenderText(std::span<const uint8_t> data, const ShelfEntry& entry, const PageText& page);

// The three pictures; a failure names `named` (the folder they go to).
struct IssuePictures {
  std::vector<uint8_t> cover, intro, main;
};
IssuePictures RenderPictures(std::span<const uint8_t> data, const std::string& named);

}  // namespace shelf
