#pragma once
// The shelf's pages, from its templates: the shelf in pages of kIssuesPerPage issues, each
// issue's text edition, the search's list of each page's issues, and the web app manifest.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "container/layout.h"
#include "tools/shelf/shown_lines.h"

namespace shelf {

// What the shelf shows of one issue.
struct ShelfEntry {
  std::string name;                  // its masthead, or its file's name when it has none
  std::string file;                  // the input's file name, as given
  std::string folder;                // issues/FOLDER/, a safe URL path
  std::string data;                  // the data file's name in its folder
  std::vector<std::string> opening;  // the first lines of the contents page
  std::array<std::string, kBlockCount - 1> titles;
};

// Where the reader page opens an issue, from the site's top folder; `article` 1..31 adds
// #article=N.
std::string ReaderLink(const ShelfEntry& entry, int article = 0);

struct PageText {
  std::string title, lang;
};

// index.html, shelf-2.html, shelf-3.html ...: small pages, so the first paint of any is quick.
inline constexpr size_t kIssuesPerPage = 30;
std::string ShelfPageName(int number);
int ShelfPageCount(size_t issues);

// Shelf page `number` (from 1): the heading, the search box, links to the other pages, and its
// issues with their covers, names, opening lines, links and titles.
std::string ShelfPage(const PageText& page, const std::vector<ShelfEntry>& entries, int number);

// search/issues-N.json: page N's issues for the search's results, each
// [name, file, folder, data file, [31 titles]].
std::string ShelfPageIssues(const std::vector<ShelfEntry>& entries, int number);

// manifest.webmanifest: the shelf installable as an app of its own, named by its title, with the
// reader page's square PNG icons (`icons`: their paths on the site and bytes, the first 24 or
// more of each).
struct SiteIcon {
  std::string path;
  std::vector<uint8_t> png;
};
std::string ShelfManifest(const PageText& page, const std::vector<SiteIcon>& icons);
// The manifest's beginning, which holds the title and the language and nothing else.
std::string ShelfManifestHead(const PageText& page);

// issues/FOLDER/text.html: the contents and every article as text, the two pictures, headings.
std::string TextEdition(const PageText& page, const ShelfEntry& entry,
                        const std::array<std::vector<ShownLine>, kBlockCount>& blocks);

}  // namespace shelf
