#include "frontends/web/page_host.h"

#include <emscripten.h>

// clang-format off
EM_JS(double, page_now_ms, (), { return Module.page.now(); });
EM_ASYNC_JS(void, page_sleep, (double ms), { await Module.page.sleep(ms); });
EM_ASYNC_JS(void, page_await_input, (), { await Module.page.awaitInput(); });
EM_ASYNC_JS(void, page_await_issue, (char* folder, int size), {
  stringToUTF8(await Module.page.awaitIssue(), folder, size);
});
EM_JS(int, page_next_event, (int* fields, char* code, int size), {
  const event = Module.page.nextEvent();
  if (!event) return 0;
  HEAP32[fields >> 2] = event.a | 0;
  HEAP32[(fields >> 2) + 1] = event.b | 0;
  stringToUTF8(event.code || "", code, size);
  return event.kind;
});
EM_JS(void, page_set_reader_keys, (const char* codes), {
  Module.page.setReaderKeys(UTF8ToString(codes));
});
EM_JS(void, page_present, (const uint32_t* rows, int first, int count, bool lit), {
  Module.page.present(new Uint8ClampedArray(HEAPU8.buffer, rows, count * 2560), first, count, lit);
});
EM_JS(void, page_set_text, (const char* text), { Module.page.setText(UTF8ToString(text)); });
EM_JS(void, page_set_place, (int article, const char* detail), {
  Module.page.setPlace(article, UTF8ToString(detail));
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

std::string AwaitIssue() {
  char folder[256] = {};
  page_await_issue(folder, sizeof folder);
  return folder;
}

Event NextEvent() {
  int fields[2] = {};
  char code[64] = {};
  Event event;
  event.kind = static_cast<EventKind>(page_next_event(fields, code, sizeof code));
  event.a = fields[0];
  event.b = fields[1];
  event.code = code;
  return event;
}

void SetReaderKeys(const std::string& codes) {
  page_set_reader_keys(codes.c_str());
}
void Present(const uint32_t* rows, int first, int count, bool lit) {
  page_present(rows, first, count, lit);
}
void SetText(const std::string& utf8) {
  page_set_text(utf8.c_str());
}
void SetPlace(int article, const std::string& detail) {
  page_set_place(article, detail.c_str());
}
void Ended(int exitCode, const std::string& console) {
  page_ended(exitCode, console.c_str());
}

}  // namespace frontend::page
