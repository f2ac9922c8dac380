/*
 * Binds the C++ calls to Module.page through Emscripten's EM_JS. The EM_ASYNC_JS functions await
 * the page's promises, so the program waits until they settle. Strings cross as UTF-8 in the wasm
 * heap, and the wrappers below supply fixed buffers for what comes back.
 */
#include "frontends/web/page_host.h"

#include <emscripten.h>

#include <vector>

// clang-format off
EM_JS(double, page_now_ms, (), { return Module.page.now(); });
// Returns only once the page's promise has settled.
EM_ASYNC_JS(void, page_sleep, (double ms), { await Module.page.sleep(ms); });
EM_ASYNC_JS(void, page_await_input, (), { await Module.page.awaitInput(); });
EM_ASYNC_JS(void, page_await_issue, (), { await Module.page.awaitIssue(); });
EM_JS(double, page_issue_bytes, (), { return Module.page.issueBytes(); });
// Copies the issue's bytes to `to`, which must have room for issueBytes() bytes.
EM_JS(void, page_copy_issue, (uint8_t* to), { HEAPU8.set(Module.page.issue(), to); });
EM_JS(void, page_issue_name, (char* name, int size), {
  stringToUTF8(Module.page.issueName(), name, size);
});
// fields >> 2 turns a byte address into a HEAP32 index, and | 0 forces an int. An empty queue
// returns 0, which is EventKind::kNone.
EM_JS(int, page_next_event, (int* fields, char* code, int size), {
  const event = Module.page.nextEvent();
  if (!event) return 0;
  HEAP32[fields >> 2] = event.a | 0;
  HEAP32[(fields >> 2) + 1] = event.b | 0;
  stringToUTF8(event.code || "", code, size);
  return event.kind;
});
// Each row is 640 pixels of 4 bytes, so 2560 bytes; the Uint8ClampedArray is a view on the heap
// rather than a copy.
EM_JS(void, page_present, (const uint32_t* rows, int first, int count, bool lit), {
  Module.page.present(new Uint8ClampedArray(HEAPU8.buffer, rows, count * 2560), first, count, lit);
});
EM_JS(void, page_set_text, (const char* text), { Module.page.setText(UTF8ToString(text)); });
// No page gives null; a nonzero article gives the article's fields; otherwise the contents fields
// and their entry ranges are sent.
EM_JS(void, page_set_place, (int article, int page, int pages, int selected, const int* entries,
                            int count, const char* title), {
  const ranges = [];
  for (let i = 0; i < count; ++i) {
    // Entries arrive flattened as first, last pairs.
    ranges.push([HEAP32[(entries >> 2) + 2 * i], HEAP32[(entries >> 2) + 2 * i + 1]]);
  }
  Module.page.setPlace(!page ? null
      : article ? {article, page, pages, title: UTF8ToString(title)}
      : {article: 0, page, pages, selected, entries: ranges});
});
EM_JS(void, page_ended, (int code, const char* console), {
  Module.page.ended(code, UTF8ToString(console));
});
// clang-format on

namespace frontend::page {

double NowMs() {
  return page_now_ms();
}
void Sleep(double ms) {
  page_sleep(ms);
}
void AwaitInput() {
  page_await_input();
}

std::vector<uint8_t> AwaitIssue() {
  page_await_issue();
  // The copy is skipped for an empty issue, so no pointer from an empty vector reaches the page.
  std::vector<uint8_t> bytes(static_cast<size_t>(page_issue_bytes()));
  if (!bytes.empty()) page_copy_issue(bytes.data());
  return bytes;
}
double IssueBytes() {
  return page_issue_bytes();
}
std::string IssueName() {
  // stringToUTF8 stops within `size` and terminates the string, so longer names are cut to 1023
  // bytes.
  char name[1024] = {};
  page_issue_name(name, sizeof name);
  return name;
}

Event NextEvent() {
  int fields[2] = {};
  char code[64] = {};
  Event event;
  // The page's kind numbers come from EventKind through page_constants.
  event.kind = static_cast<EventKind>(page_next_event(fields, code, sizeof code));
  event.a = fields[0];
  event.b = fields[1];
  event.code = code;
  return event;
}

void Present(const uint32_t* rows, int first, int count, bool lit) {
  page_present(rows, first, count, lit);
}
void SetText(const std::string& utf8) {
  page_set_text(utf8.c_str());
}
void SetPlace(const Place& place) {
  std::vector<int> entries;
  // Flattened to match the pairs that page_set_place reads.
  for (const auto& [first, last] : place.entries) entries.insert(entries.end(), {first, last});
  page_set_place(place.article, place.page, place.pages, place.selected, entries.data(),
                 static_cast<int>(place.entries.size()), place.title.c_str());
}
void Ended(int exitCode, const std::string& console) {
  page_ended(exitCode, console.c_str());
}

}  // namespace frontend::page
