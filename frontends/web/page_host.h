#pragma once
// The page around the reader, as the C++ side sees it: its clock, its waits (which suspend the
// program until the page resumes it), the input it has queued and what it shows. The other
// side lives in page/reader.js.
#include <cstdint>
#include <string>

namespace frontend::page {

// What the page has queued, oldest first.
enum class EventKind { kNone, kKey, kPointerTo, kPointerBy, kButton, kFocusLost, kNewIssue };
struct Event {
  EventKind kind = EventKind::kNone;
  int a = 0, b = 0;  // key: down; pointer: x, y or dx, dy; button: number, down
  std::string code;  // key: KeyboardEvent.code
};

// Milliseconds of the page's clock, which stands still while the tab is hidden.
double NowMs();
// Suspends until the page's clock has moved `ms` on (never while the tab is hidden).
void Sleep(double ms);
// Suspends until the page has input queued.
void AwaitInput();
// Suspends until the page has written an issue to the file system; returns its folder.
std::string AwaitIssue();
Event NextEvent();

// The keys the reader takes, as KeyboardEvent.code names separated by spaces: the page keeps
// their default actions from happening.
void SetReaderKeys(const std::string& codes);
// Rows first..first+count-1 of the 640x480 frame are new: `rows` holds them, one after the
// other, in RGBA byte order. `lit` when they are the first with a pixel that is not black (the
// page's measure of its first frame).
void Present(const uint32_t* rows, int first, int count, bool lit);
// What the screen says, for the text mirror.
void SetText(const std::string& utf8);
// Where the reader is: `article` 1..31 and its title line, or 0 with the contents pages'
// entries (as ContentsPageEntries gives them) while the screen shows no article.
void SetPlace(int article, const std::string& detail);
// The program ended with `exitCode`; `console` is what it wrote.
void Ended(int exitCode, const std::string& console);

}  // namespace frontend::page
