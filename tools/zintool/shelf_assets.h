#pragma once
// The shelf's own files, from tools/zintool/shelf/, embedded at build time.
#include <string_view>

namespace tools {

extern const std::string_view kShelfCss;  // shelf.css
extern const std::string_view kShelfJs;   // shelf.js: the search
extern const std::string_view kTextCss;   // text.css: the text editions
// sw.js: the service worker; "@VERSION@" stands for the site's version, "@READER@" for the
// reader page's files, each as ",\n  \"reader/NAME\"".
extern const std::string_view kServiceWorker;

}  // namespace tools
