/*
 * Appends memory-write records, growing the last record instead of adding one when a write
 * continues it.
 */
#include "platform/trace.h"

namespace platform {

void Trace::AppendMemoryWrite(uint16_t segment, uint16_t offset, uint8_t mapMask, uint32_t bytes) {
  if (!events_.empty()) {
    TraceEvent& last = events_.back();
    // A write continues the record if it has the same frame, segment and map mask and starts at b
    // + d: a record at offset 100 with count 4 takes a write at 104.
    if (last.kind == TraceKind::kMemoryWrite && last.frame == clock_.Frame() && last.a == segment &&
        last.c == mapMask && last.b + last.d == offset) {
      last.d += bytes;
      return;
    }
  }
  events_.push_back({clock_.Frame(), TraceKind::kMemoryWrite, segment, offset, mapMask, bytes});
}

}  // namespace platform
