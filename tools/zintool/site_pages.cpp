/*
 * Builds the text of the site's pages: the numbered shelf pages of issues, each issue's text
 * edition, the web app manifest and each shelf page's issue list as JSON. Every text taken from an
 * issue or from the options goes through EscapeHtml or EscapeJson. Both pass valid UTF-8 through
 * and use Utf8Length to tell which bytes are not text. Shelf pages hold kIssuesPerPage issues
 * each, with page 1 as index.html. ShelfPage and ShelfPageIssues take the same slice of entries
 * for a page number, and ReaderLink gives the reader URLs that the shelf and the text editions
 * both use.
 */
#include "tools/zintool/site_pages.h"

#include <algorithm>
#include <cstdint>

namespace tools {

namespace {

// The UTF-8 form of U+FFFD, written in place of each byte that is not text.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the UTF-8 character at `at`, or 0 when the bytes there are not one.
size_t Utf8Length(std::string_view text, size_t at) {
  // at must be below text.size(); both callers' loops keep it so.
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t first = byte(at);
  // 0xC0 and 0xC1 only begin overlong two-byte forms and 0xF5 and up would pass U+10FFFF, so none
  // of them can start a character; for example 0xC3 0xA9 gives 2.
  const size_t length = first < 0x80                     ? 1
                        : first >= 0xC2 && first <= 0xDF ? 2
                        : first >= 0xE0 && first <= 0xEF ? 3
                        : first >= 0xF0 && first <= 0xF4 ? 4
                                                         : 0;
  // A character cut off by the end of the text is not one.
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  // No overlong forms, no surrogates, nothing past U+10FFFF.
  if (length == 3 && first == 0xE0 && byte(at + 1) < 0xA0) return 0;
  if (length == 3 && first == 0xED && byte(at + 1) >= 0xA0) return 0;
  if (length == 4 && first == 0xF0 && byte(at + 1) < 0x90) return 0;
  if (length == 4 && first == 0xF4 && byte(at + 1) >= 0x90) return 0;
  return length;
}

std::string Number(int n) {
  return std::to_string(n);
}

// Each page's opening, which both page builders continue with the escaped language code and its
// closing quote.
const char* kHead = "<!doctype html>\n<html lang=\"";
// A line end right after <pre> is dropped by the parser: this one, not a text's first empty line.
const std::string kPre = "<pre>\n";

}  // namespace

std::string EscapeHtml(std::string_view text) {
  std::string out;
  // Room for a few entities beyond the text's own length.
  out.reserve(text.size() + text.size() / 8);
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    const size_t length = Utf8Length(text, at);
    // Each bad byte becomes one replacement character and the scan resumes at the next byte, so a
    // broken three-byte sequence can give three.
    if (length == 0) {
      out += kReplacement;
      ++at;
      continue;
    }
    if (length == 1) {
      switch (c) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        case '\'':
          out += "&#39;";
          break;
        default:
          // Control characters other than tab and line feed (carriage return included), and DEL,
          // become the replacement character too.
          if ((static_cast<uint8_t>(c) < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
            out += kReplacement;
          } else {
            out += c;
          }
      }
    } else {
      // Multi-byte characters are copied as they are; none of them need escaping.
      out.append(text, at, length);
    }
    at += length;
  }
  return out;
}

std::string ReaderLink(const ShelfEntry& entry, int article) {
  // folder is joined straight to file names here and below, with no separator added; the link is
  // relative to the site's top, so folder "issues/a/" and data "a.zin" with article 3 give
  // reader/index.html?issue=../issues/a/a.zin#article=3.
  std::string link = "reader/index.html?issue=../" + entry.folder + entry.data;
  // Article 0 or less links to the issue with no article.
  if (article > 0) link += "#article=" + Number(article);
  return link;
}

std::string ShelfPageName(int number) {
  // Page 1 is index.html, page 2 is shelf-2.html, and so on.
  return number == 1 ? "index.html" : "shelf-" + Number(number) + ".html";
}

int ShelfPageCount(size_t issues) {
  // Rounds up, so one issue past a full page adds a page; no issues make no pages.
  return static_cast<int>((issues + kIssuesPerPage - 1) / kIssuesPerPage);
}

std::string ShelfPage(const PageText& page, const std::vector<ShelfEntry>& entries, int number) {
  // number counts from 1; first..end is the page's slice, and the last page may be short.
  const size_t first = static_cast<size_t>(number - 1) * kIssuesPerPage;
  const size_t end = std::min(entries.size(), first + kIssuesPerPage);
  const int pages = ShelfPageCount(entries.size());
  std::string navigation;
  // A single page gets no navigation, in the header or the footer.
  if (pages > 1) {
    navigation = "<nav class=\"pages\" aria-label=\"Shelf pages\">Issues " +
                 Number(static_cast<int>(first + 1)) + "–" + Number(static_cast<int>(end)) +
                 " of " + Number(static_cast<int>(entries.size())) + ":";
    for (int k = 1; k <= pages; ++k) {
      // The current page is a link with no href, marked aria-current.
      navigation += k == number ? " <a aria-current=\"page\">" + Number(k) + "</a>"
                                : " <a href=\"" + ShelfPageName(k) + "\">" + Number(k) + "</a>";
    }
    navigation += "</nav>\n";
  }
  std::string html = kHead;
  html += EscapeHtml(page.lang) +
          "\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
          EscapeHtml(page.title) + (number > 1 ? " — page " + Number(number) : "") +
          "</title>\n<link rel=\"icon\" href=\"data:,\">\n"
          "<link rel=\"manifest\" href=\"manifest.webmanifest\">\n"
          "<link rel=\"stylesheet\" href=\"shelf.css\">\n</head>\n<body>\n<header>\n<h1>" +
          EscapeHtml(page.title) + "</h1>\n<p>" + Number(static_cast<int>(entries.size())) +
          (entries.size() == 1 ? " issue" : " issues") +
          ". Read one in the reader, or its text edition.</p>\n"
          "<form id=\"search-form\" role=\"search\" onsubmit=\"return false\">"
          "<label for=\"search\">Search the texts</label> "
          "<input id=\"search\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\" "
          "placeholder=\"words from any article\">"
          "<p id=\"search-status\" aria-live=\"polite\"></p></form>\n"
          "<ol id=\"results\" hidden></ol>\n" +
          navigation + "</header>\n<main id=\"shelf\">\n";
  for (size_t i = first; i < end; ++i) {
    const ShelfEntry& entry = entries[i];
    const std::string label = EscapeHtml(entry.label);
    const std::string reader = EscapeHtml(ReaderLink(entry));
    const std::string folder = EscapeHtml(entry.folder);
    // Issue ids count across the whole shelf, not within the page.
    html += "<article class=\"issue\" id=\"issue-" + Number(static_cast<int>(i + 1)) +
            "\">\n<a class=\"cover\" href=\"" + reader + "\" tabindex=\"-1\"><img src=\"" + folder +
            "cover.png\" width=\"160\" height=\"120\" loading=\"lazy\" decoding=\"async\" "
            "alt=\"Cover of " +
            label + ": its intro picture\"></a>\n<h2><a href=\"" + reader + "\">" + label +
            "</a></h2>\n<pre class=\"opening\">";
    // The opening lines are joined by line ends inside one pre, with none after the last.
    for (size_t k = 0; k < entry.opening.size(); ++k) {
      html += (k ? "\n" : "") + EscapeHtml(entry.opening[k]);
    }
    html += "</pre>\n<p class=\"links\"><a href=\"" + reader +
            "\">Read in the reader</a> <a href=\"" + folder +
            "text.html\">Text edition</a></p>\n<ol class=\"titles\">";
    for (size_t n = 0; n < entry.titles.size(); ++n) {
      // Article links count from 1, in the order of titles.
      html += "<li><a href=\"" + EscapeHtml(ReaderLink(entry, static_cast<int>(n + 1))) + "\">" +
              EscapeHtml(entry.titles[n]) + "</a></li>";
    }
    html += "</ol>\n</article>\n";
  }
  html += "</main>\n" +
          (navigation.empty() ? std::string() : "<footer>" + navigation + "</footer>\n") +
          "<script src=\"shelf.js\" data-per-page=\"" + Number(static_cast<int>(kIssuesPerPage)) +
          "\" defer></script>\n</body>\n</html>\n";
  return html;
}

std::string EscapeJson(std::string_view text) {
  std::string out = "\"";
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8Length(text, at);
    const auto c = static_cast<uint8_t>(text[at]);
    if (length == 0 || (length == 1 && c < 0x20)) {
      out += "\\ufffd";
      ++at;
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out.append(text, at, length);
    at += length;
  }
  return out + "\"";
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
    // An icon shorter than 24 bytes or without the PNG signature is left out, so no byte past its
    // end is read.
    if (icon.png.size() < 24 ||
        !std::equal(std::begin(kSignature), std::end(kSignature), icon.png.begin())) {
      continue;
    }
    const uint32_t width = at(16);
    // Non-square icons, zero-width ones and ones wider than 4096 are left out too; a 192x192 PNG
    // gives sizes "192x192".
    if (width != at(20) || width == 0 || width > 4096) continue;
    const std::string size = std::to_string(width);
    list += std::string(list.empty() ? "\n    " : ",\n    ") +
            "{\"src\": " + EscapeJson(icon.path) + ", \"sizes\": \"" + size + "x" + size +
            "\", \"type\": \"image/png\"" +
            (icon.path.find("maskable") != std::string::npos ? ", \"purpose\": \"maskable\"" : "") +
            "}";
  }
  // name and short_name are both the title; with no icons the list is written as [].
  return "{\n  \"name\": " + EscapeJson(page.title) +
         ",\n  \"short_name\": " + EscapeJson(page.title) +
         ",\n  \"lang\": " + EscapeJson(page.lang) +
         ",\n  \"start_url\": \"./\",\n  \"scope\": \"./\",\n  \"display\": \"standalone\",\n"
         "  \"background_color\": \"#f6f4ee\",\n  \"theme_color\": \"#10241f\",\n  \"icons\": [" +
         list + (list.empty() ? "" : "\n  ") + "]\n}\n";
}

std::string ShelfPageIssues(const std::vector<ShelfEntry>& entries, int number) {
  // The same slice ShelfPage takes, one JSON array of label, folder, data and titles per issue.
  const size_t first = static_cast<size_t>(number - 1) * kIssuesPerPage;
  const size_t end = std::min(entries.size(), first + kIssuesPerPage);
  std::string json = "[";
  for (size_t i = first; i < end; ++i) {
    const ShelfEntry& entry = entries[i];
    json += std::string(i > first ? ",\n" : "") + "[" + EscapeJson(entry.label) + "," +
            EscapeJson(entry.folder) + "," + EscapeJson(entry.data) + ",[";
    for (size_t n = 0; n < entry.titles.size(); ++n) {
      json += (n ? "," : "") + EscapeJson(entry.titles[n]);
    }
    json += "]]";
  }
  return json + "]\n";
}

std::string TextEdition(const PageText& page, const ShelfEntry& entry,
                        const std::array<std::vector<ShownLine>, kBlockCount>& blocks) {
  const std::string label = EscapeHtml(entry.label);
  // The page's links go up two folders to the site's top; the link is escaped before the prefix,
  // which needs no escaping.
  const std::string reader = "../../" + EscapeHtml(ReaderLink(entry));
  std::string html = kHead;
  html += EscapeHtml(page.lang) +
          "\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
          label + " \u2014 text edition \u2014 " + EscapeHtml(page.title) +
          "</title>\n<link rel=\"icon\" href=\"data:,\">\n"
          "<link rel=\"stylesheet\" href=\"../../text.css\">\n</head>\n<body>\n"
          "<nav><a href=\"../../index.html\">" +
          EscapeHtml(page.title) + "</a> \u00b7 <a href=\"" + reader +
          "\">Read in the reader</a></nav>\n<main>\n<h1>" + label +
          "</h1>\n<figure><img src=\"intro.png\" width=\"640\" height=\"480\" alt=\"The intro "
          "picture of " +
          label + "\"></figure>\n<section id=\"contents\">\n<h2>Contents</h2>\n" + kPre;
  int entry_number = 0;
  for (const ShownLine& line : blocks[0]) {
    // Contents lines marked as entries link to the articles in turn, up to kBlockCount - 1 of
    // them; any entries after that are plain text.
    if (line.entry && entry_number < kBlockCount - 1) {
      ++entry_number;
      html +=
          "<a href=\"#article-" + Number(entry_number) + "\">" + EscapeHtml(line.text) + "</a>\n";
    } else {
      html += EscapeHtml(line.text) + "\n";
    }
  }
  html +=
      "</pre>\n</section>\n<figure><img src=\"main.png\" width=\"640\" height=\"480\" "
      "alt=\"The main screen of " +
      label + ", the frame the reader shows the texts in\"></figure>\n";
  // Blocks 1 to kBlockCount - 1 are the articles, and titles[n - 1] is read for each, so titles
  // must hold that many names.
  for (int n = 1; n < kBlockCount; ++n) {
    const std::string& title = entry.titles[n - 1];
    html += "<section id=\"article-" + Number(n) + "\">\n<h2>" + Number(n) + ". " +
            (title.empty() ? std::string("Article ") + Number(n) : EscapeHtml(title)) + "</h2>\n" +
            kPre;
    for (const ShownLine& line : blocks[n]) {
      // A screen page ends: the text goes on in a block of its own.
      html += line.pageBreak ? "</pre>\n<hr>\n" + kPre : EscapeHtml(line.text) + "\n";
    }
    // The reader link carries the article's number, as ReaderLink does when given an article.
    html += "</pre>\n<p class=\"read\"><a href=\"" + reader + "#article=" + Number(n) +
            "\">Read it in the reader</a></p>\n</section>\n";
  }
  html += "</main>\n</body>\n</html>\n";
  return html;
}

}  // namespace tools
