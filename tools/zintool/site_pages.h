#pragma once
// The site's HTML: the shelf page and an issue's text edition. Every text from outside (names,
// titles, the issues' texts) goes through EscapeHtml.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "container/layout.h"
#include "tools/zintool/issue_lines.h"

namespace tools {

// Text for HTML content or a quoted attribute: & < > " ' as references; bytes that are not
// UTF-8, and control characters but tab and line end, as U+FFFD.
std::string EscapeHtml(std::string_view text);

// What the shelf shows of one issue.
struct ShelfEntry {
  std::string label;                 // the input's file name, as given
  std::string folder;                // issues/NAME/, a safe URL path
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

// The shelf comes in pages of this many issues, so the first paint of any of them is quick:
// index.html, shelf-2.html, shelf-3.html ...
inline constexpr size_t kIssuesPerPage = 30;
std::string ShelfPageName(int number);
int ShelfPageCount(size_t issues);

// Shelf page `number` (from 1): the heading, the search box, links to the other pages, and its
// issues with their covers, names, opening lines, links and titles.
std::string ShelfPage(const PageText& page, const std::vector<ShelfEntry>& entries, int number);

// Text as a JSON string, quoted; bytes that are not UTF-8 and control characters as U+FFFD.
std::string EscapeJson(std::string_view text);
// search/issues-N.json: page N's issues for the search's results, each
// [label, folder, data file, [31 titles]].
std::string ShelfPageIssues(const std::vector<ShelfEntry>& entries, int number);

// manifest.webmanifest: the shelf installable as an app of its own, named by its title, with the
// reader page's square PNG icons (`icons`: their paths on the site and bytes).
struct SiteIcon {
  std::string path;
  std::span<const uint8_t> png;
};
std::string ShelfManifest(const PageText& page, const std::vector<SiteIcon>& icons);

// issues/NAME/text.html: the contents and every article as text, the two pictures, headings.
std::string TextEdition(const PageText& page, const ShelfEntry& entry,
                        const std::array<std::vector<ShownLine>, kBlockCount>& blocks);

}  // namespace tools
