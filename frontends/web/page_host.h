#pragma once
// The page around the reader, as the C++ side sees it: its clock, its waits (which suspend the
// program until the page resumes it), the input it has queued and what it shows. The other
// side lives in page/src/ (main.js wires it).
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/web/screen_place.h"

namespace frontend::page {

// What the page has queued, oldest first. The page has these numbers from the build
// (page_constants.cpp).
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
// Suspends until the page has an issue; returns its bytes.
std::vector<uint8_t> AwaitIssue();
// What the page calls the issue it gave last (its file's name, or its address's), and how
// many bytes it gave of it.
std::string IssueName();
double IssueBytes();
Event NextEvent();

// Rows first..first+count-1 of the 640x480 frame are new: `rows` holds them, one after the
// other, in RGBA byte order. `lit` when they are the first with a pixel that is not black (the
// page's measure of its first frame).
void Present(const uint32_t* rows, int first, int count, bool lit);
// What the screen says, for the text mirror.
void SetText(const std::string& utf8);
// Where the reader is now (sent each time that changes).
void SetPlace(const Place& place);
// The program ended with `exitCode`; `said` is what it wrote and what the page adds about it.
void Ended(int exitCode, const std::string& said);

}  // namespace frontend::page
