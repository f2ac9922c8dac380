/*
 * Builds the shelf's HTML pages, its web manifest, the per-page JSON list of issues and each
 * issue's text edition. Pages are filled from embedded templates through Fill: plain values are
 * escaped for HTML there, and markup built here goes in as Raw after its own parts were escaped,
 * so nothing is escaped twice or left unescaped. ShelfPage and ShelfPageIssues slice entries the
 * same way, kIssuesPerPage to a page from page 1, and every reader link comes from ReaderLink.
 */
#include "tools/shelf/pages.h"

#include <algorithm>

#include "tools/shelf/fill.h"
#include "tools/shelf/templates.h"

namespace shelf {

namespace {

std::string Number(size_t n) {
  return std::to_string(n);
}

std::string Link(const std::string& href, const std::string& text) {
  // Both parts are escaped by Fill: a title "A<B" shows as A&lt;B.
  return Fill("<a href=\"@HREF@\">@TEXT@</a>", {{"HREF", href}, {"TEXT", text}}, Language::kHtml);
}

}  // namespace

std::string ReaderLink(const ShelfEntry& entry, int article) {
  // The path is relative to the shelf's root, with folder and data joined as given: folder "f/",
  // data "d" and article 3 give reader/index.html?issue=../f/d#article=3.
  std::string link = "reader/index.html?issue=../" + entry.folder + entry.data;
  if (article > 0) link += "#article=" + Number(static_cast<size_t>(article));
  return link;
}

std::string ShelfPageName(int number) {
  return number == 1 ? "index.html" : "shelf-" + Number(static_cast<size_t>(number)) + ".html";
}

int ShelfPageCount(size_t issues) {
  // Rounds up: 41 issues at 20 a page make 3 pages; none make 0.
  return static_cast<int>((issues + kIssuesPerPage - 1) / kIssuesPerPage);
}

std::string ShelfPage(const PageText& page, const std::vector<ShelfEntry>& entries, int number) {
  // Page 2 at 20 a page starts at entry 20 and ends before 40, or at the last entry.
  const size_t first = static_cast<size_t>(number - 1) * kIssuesPerPage;
  const size_t end = std::min(entries.size(), first + kIssuesPerPage);
  const int pages = ShelfPageCount(entries.size());
  std::string navigation;
  if (pages > 1) {
    navigation = "<nav class=\"pages\" aria-label=\"Shelf pages\">Issues " + Number(first + 1) +
                 "–" + Number(end) + " of " + Number(entries.size()) + ":";
    for (int k = 1; k <= pages; ++k) {
      // The current page is an anchor without href, marked with aria-current, so it shows but does
      // not link.
      navigation += k == number
                        ? " <a aria-current=\"page\">" + Number(static_cast<size_t>(k)) + "</a>"
                        : " " + Link(ShelfPageName(k), Number(static_cast<size_t>(k)));
    }
    navigation += "</nav>\n";
  }
  std::string issues;
  for (size_t i = first; i < end; ++i) {
    const ShelfEntry& entry = entries[i];
    std::string opening, titles;
    for (size_t k = 0; k < entry.opening.size(); ++k) {
      // Opening lines are escaped one by one and joined by line ends, then go in as Raw.
      opening += (k ? "\n" : "") + EscapeHtml(entry.opening[k]);
    }
    for (size_t n = 0; n < entry.titles.size(); ++n) {
      titles +=
          "<li>" + Link(ReaderLink(entry, static_cast<int>(n + 1)), entry.titles[n]) + "</li>";
    }
    issues += Fill(templates::kShelfIssueHtml,
                   {{"NUMBER", Number(i + 1)},
                    {"READER", ReaderLink(entry)},
                    {"FOLDER", entry.folder},
                    {"NAME", entry.name},
                    {"FILE", entry.file},
                    {"OPENING", Raw{opening}},
                    {"TITLES", Raw{titles}}},
                   Language::kHtml);
  }
  // One issue reads "1 issue"; any other count, 0 included, takes "issues".
  const std::string count = Number(entries.size()) + (entries.size() == 1 ? " issue" : " issues");
  return Fill(templates::kShelfHtml,
              {{"LANG", page.lang},
               {"TITLE", page.title + (number > 1 ? " — page " + Number(static_cast<size_t>(number))
                                                  : std::string())},
               {"DESCRIPTION", page.title + ": " + count +
                                   " of a disk magazine, to read in the "
                                   "browser or as text, and to search."},
               {"SHELF", page.title},
               {"COUNT", count},
               {"PAGES", Raw{navigation}},
               {"ISSUES", Raw{issues}},
               {"FOOTER",
                Raw{navigation.empty() ? std::string() : "<footer>" + navigation + "</footer>\n"}},
               {"PER_PAGE", Number(kIssuesPerPage)}},
              Language::kHtml);
}

std::string ShelfManifest(const PageText& page, const std::vector<SiteIcon>& icons) {
  std::string list;
  for (const SiteIcon& icon : icons) {
    // A PNG's width and height, big-endian, at bytes 16 and 20; square icons only.
    const auto at = [&](size_t offset) {
      return uint32_t{icon.png[offset]} << 24 | uint32_t{icon.png[offset + 1]} << 16 |
             uint32_t{icon.png[offset + 2]} << 8 | icon.png[offset + 3];
    };
    constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The signature and the 24 bytes are checked before at() reads bytes 16 to 23.
    if (icon.png.size() < 24 ||
        !std::equal(std::begin(kSignature), std::end(kSignature), icon.png.begin())) {
      continue;
    }
    const uint32_t width = at(16);
    if (width != at(20) || width == 0 || width > 4096) continue;
    const std::string size = std::to_string(width);
    // The first icon opens the list on a new line, each later one after a comma; a path containing
    // "maskable" adds that purpose.
    list += std::string(list.empty() ? "\n    " : ",\n    ") +
            "{\"src\": " + EscapeJson(icon.path) + ", \"sizes\": \"" + size + "x" + size +
            "\", \"type\": \"image/png\"" +
            (icon.path.find("maskable") != std::string::npos ? ", \"purpose\": \"maskable\"" : "") +
            "}";
  }
  // The head ends with a comma, so the fixed fields follow it; with no usable icon the list stays
  // "[]".
  return ShelfManifestHead(page) +
         "\n  \"start_url\": \"./\",\n  \"scope\": \"./\",\n  \"display\": \"standalone\",\n"
         "  \"background_color\": \"#f6f4ee\",\n  \"theme_color\": \"#10241f\",\n  \"icons\": [" +
         list + (list.empty() ? "" : "\n  ") + "]\n}\n";
}

std::string ShelfManifestHead(const PageText& page) {
  return "{\n  \"name\": " + EscapeJson(page.title) +
         ",\n  \"short_name\": " + EscapeJson(page.title) +
         ",\n  \"lang\": " + EscapeJson(page.lang) + ",";
}

std::string ShelfPageIssues(const std::vector<ShelfEntry>& entries, int number) {
  const size_t first = static_cast<size_t>(number - 1) * kIssuesPerPage;
  const size_t end = std::min(entries.size(), first + kIssuesPerPage);
  std::string json = "[";
  for (size_t i = first; i < end; ++i) {
    const ShelfEntry& entry = entries[i];
    // Each issue is an array of name, file, folder, data and its titles, in that order.
    json += std::string(i > first ? ",\n" : "") + "[" + EscapeJson(entry.name) + "," +
            EscapeJson(entry.file) + "," + EscapeJson(entry.folder) + "," + EscapeJson(entry.data) +
            ",[";
    for (size_t n = 0; n < entry.titles.size(); ++n) {
      json += (n ? "," : "") + EscapeJson(entry.titles[n]);
    }
    json += "]]";
  }
  return json + "]\n";
}

std::string TextEdition(const PageText& page, const ShelfEntry& entry,
                        const std::array<std::vector<ShownLine>, kBlockCount>& blocks) {
  // The link goes two folders up, as the text edition's page sits that far below the shelf's root,
  // where ReaderLink's path starts.
  const std::string reader = "../../" + ReaderLink(entry);
  std::string contents;
  size_t entryNumber = 0;
  for (const ShownLine& line : blocks[0]) {
    // Only the first kBlockCount - 1 entries get anchors, one per article block; any further entry
    // line is plain text.
    if (line.entry && entryNumber < kBlockCount - 1) {
      ++entryNumber;
      contents += Link("#article-" + Number(entryNumber), line.text) + "\n";
    } else {
      contents += EscapeHtml(line.text) + "\n";
    }
  }
  std::string articles;
  for (int n = 1; n < kBlockCount; ++n) {
    // entry.titles needs a title for each article block, indexed from 0 for article 1.
    const std::string& title = entry.titles[static_cast<size_t>(n - 1)];
    std::string text;
    for (const ShownLine& line : blocks[static_cast<size_t>(n)]) {
      // A screen page ends: the text goes on in a block of its own.
      text += line.pageBreak ? "</pre>\n<hr>\n<pre>\n" : EscapeHtml(line.text) + "\n";
    }
    // An empty title becomes "Article N", so every article has a heading.
    articles +=
        Fill(templates::kTextArticleHtml,
             {{"NUMBER", Number(static_cast<size_t>(n))},
              {"TITLE", title.empty() ? "Article " + Number(static_cast<size_t>(n)) : title},
              {"TEXT", Raw{text}},
              {"READER", reader}},
             Language::kHtml);
  }
  return Fill(templates::kTextHtml,
              {{"LANG", page.lang},
               {"NAME", entry.name},
               {"FILE", entry.file},
               {"SHELF", page.title},
               {"READER", reader},
               {"CONTENTS", Raw{contents}},
               {"ARTICLES", Raw{articles}}},
              Language::kHtml);
}

}  // namespace shelf
