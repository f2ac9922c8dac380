#pragma once
// Scripted input for headless runs: key bytes, pointer moves and buttons, each delivered at the
// program's next idle poll, a number of frames after the previous event, or at a fixed frame.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

struct ScriptEvent {
  enum class Kind { kKeyDown, kKeyUp, kPointerTo, kPointerBy, kButtonDown, kButtonUp, kMark };
  enum class When { kNextIdle, kFramesAfter, kAtFrame, kWithPrevious };
  Kind kind = Kind::kMark;
  int a = 0, b = 0;  // key: set-1 code (E0xxh for extended keys); pointer: x, y; button: 0..2
  When when = When::kNextIdle;
  uint64_t frames = 0;  // for kFramesAfter and kAtFrame
  std::string label;    // for kMark: a point where the run's screen is wanted
};

// Set-1 make codes by name: Esc, Enter, Up, Down, Left, Right, Home, End, PgUp, PgDn, Space,
// Tab, and the letters and digits. Extended keys come back as E0xxh. Returns -1 if unknown.
int KeyCodeByName(std::string_view name);

// A readable script: steps separated by spaces, each a key name (pressed at the next idle poll
// and released one frame later, a tap), "Click" / "RightClick" (at the pointer),
// "Point:X,Y", "Hold:KEY", "Release:KEY", "Wait:N" (N frames). After every step a kMark
// labelled with the step's text. Throws std::invalid_argument naming a step it can't read.
std::vector<ScriptEvent> ParseScript(std::string_view text);

// Script building blocks for tests.
std::vector<ScriptEvent> Tap(int code);
ScriptEvent KeyDown(int code, ScriptEvent::When when = ScriptEvent::When::kNextIdle,
                    uint64_t frames = 0);
ScriptEvent KeyUp(int code, ScriptEvent::When when = ScriptEvent::When::kNextIdle,
                  uint64_t frames = 0);
ScriptEvent PointerTo(int x, int y, ScriptEvent::When when = ScriptEvent::When::kNextIdle,
                      uint64_t frames = 0);
ScriptEvent Button(int button, bool down, ScriptEvent::When when = ScriptEvent::When::kNextIdle,
                   uint64_t frames = 0);
ScriptEvent Mark(std::string label);

}  // namespace frontend
