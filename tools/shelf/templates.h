#pragma once
// The shelf's files as the build embeds them (tools/shelf/embed.cmake): the pages' templates,
// the worker's, and the style sheets and script copied as they are.
#include <string_view>

namespace shelf::templates {

extern const std::string_view kShelfHtml;        // shelf.html: a page of the shelf
extern const std::string_view kShelfIssueHtml;   // shelf_issue.html: one issue on it
extern const std::string_view kTextHtml;         // text.html: an issue's text edition
extern const std::string_view kTextArticleHtml;  // text_article.html: one article in it
extern const std::string_view kShelfWorker;      // sw.js: the shelf's service worker
extern const std::string_view kShelfCss;         // shelf.css
extern const std::string_view kShelfJs;          // shelf.js: the search
extern const std::string_view kTextCss;          // text.css: the text editions
// The reader page's service worker (frontends/web/page/sw.js), filled for the shelf's reader/.
extern const std::string_view kPageWorker;

}  // namespace shelf::templates
