#include "platform/trace.h"

#include <cstdio>

namespace platform {

void Trace::AppendMemoryWrite(uint16_t segment, uint16_t offset, uint8_t mapMask, uint32_t bytes) {
  if (!events_.empty()) {
    TraceEvent& last = events_.back();
    if (last.kind == TraceKind::kMemoryWrite && last.frame == clock_.Frame() && last.a == segment &&
        last.c == mapMask && last.b + last.d == offset) {
      last.d += bytes;
      return;
    }
  }
  events_.push_back({clock_.Frame(), TraceKind::kMemoryWrite, segment, offset, mapMask, bytes});
}

std::string Trace::Describe(const TraceEvent& e) {
  static constexpr const char* kNames[] = {"in",       "out",   "outw",    "peek",    "poke",
                                           "int10",    "int33", "open",    "size",    "seek",
                                           "read",     "close", "getmem",  "freemem", "console",
                                           "runerror", "halt",  "retrace", "input"};
  char text[160];
  std::snprintf(text, sizeof text, "%6llu %-8s %X %X %X %X",
                static_cast<unsigned long long>(e.frame), kNames[static_cast<int>(e.kind)], e.a,
                e.b, e.c, e.d);
  return text;
}

}  // namespace platform
