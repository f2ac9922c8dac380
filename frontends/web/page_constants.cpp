// Writes the page's module of facts the C++ side owns (page/constants.js in the bundle): the
// issue's size and file name, the articles' numbers, the page's event numbers and the keys the
// reader takes. The build runs it; the page's script types none of them.
#include <cstdio>
#include <string>

#include "container/layout.h"
#include "frontends/web/page_host.h"
#include "platform/keyboard_keys.h"
#include "reader/article_viewer.h"

int main() {
  using frontend::page::EventKind;
  std::string keys;
  for (const platform::KeyboardKey& key : platform::kKeyboardKeys) {
    if (key.webCode.empty()) continue;
    keys += (keys.empty() ? "'" : ", '") + std::string(key.webCode) + "'";
  }
  std::printf(
      "// Made by the build from the C++ that owns these facts "
      "(frontends/web/page_constants.cpp).\n"
      "// The reader takes an issue's last kIssueBytes bytes, from the file kIssueName.\n"
      "export const kIssueBytes = %d, kIssueName = '%s';\n"
      "export const kFirstArticle = %d, kLastArticle = %d;\n"
      "// What the page queues for the program (page_host.h).\n"
      "export const Kind = {key: %d, pointerTo: %d, pointerBy: %d, button: %d, focusLost: %d, "
      "newIssue: %d};\n"
      "// The keys the reader takes, as KeyboardEvent.code names.\n"
      "export const kReaderKeys = new Set([%s]);\n",
      kDataBytes, std::string(kContainerName).c_str(), kFirstArticle, kLastArticle,
      static_cast<int>(EventKind::kKey), static_cast<int>(EventKind::kPointerTo),
      static_cast<int>(EventKind::kPointerBy), static_cast<int>(EventKind::kButton),
      static_cast<int>(EventKind::kFocusLost), static_cast<int>(EventKind::kNewIssue),
      keys.c_str());
}
