#pragma once
// A record of every call the program makes into the machine, with the frame it happened in.
// Tests read it to check orders and counts. Consecutive memory writes to ascending offsets
// under one map mask are kept as one record with a count.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frame_clock.h"

namespace platform {

enum class TraceKind : uint8_t {
  kPortIn,        // a = port, b = value read
  kPortOut,       // a = port, b = value
  kPortOutWord,   // a = port, b = value
  kMemoryRead,    // a = segment, b = offset, c = value
  kMemoryWrite,   // a = segment, b = first offset, c = map mask (display memory), d = count
  kVideoBios,     // a = AX, b = BX
  kMouse,         // a = AX in, b = CX in, c = DX in, d = AX out
  kFileOpen,      // c = DOS error
  kFileSize,      // a = handle, c = DOS error
  kFileSeek,      // a = handle, b = position, c = DOS error
  kFileRead,      // a = handle, b = count, c = DOS error
  kFileClose,     // a = handle, c = DOS error
  kHeapTake,      // a = bytes, b = error
  kHeapGiveBack,  // a = bytes
  kConsole,       // a = characters
  kRunError,      // a = error number
  kHalt,          // a = exit code
  kRetraceStart,  // a frame has been scanned out
  kInput,         // a = InputKind, b, c = details
};

// What a kInput record holds: a key byte (b), a pointer move (b, c: x, y or dx, dy) or a
// button (b: button, c: down).
enum class InputKind : uint32_t { kKeyByte = 0, kPointer = 1, kButton = 2 };

struct TraceEvent {
  uint64_t frame = 0;
  TraceKind kind{};
  uint32_t a = 0, b = 0, c = 0, d = 0;
};

class Trace {
 public:
  bool enabled = false;

  explicit Trace(const FrameClock& clock) : clock_(clock) {}

  void Record(TraceKind kind, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
    if (enabled) events_.push_back({clock_.Frame(), kind, a, b, c, d});
  }
  void RecordMemoryWrite(uint16_t segment, uint16_t offset, uint8_t mapMask, uint32_t bytes) {
    if (enabled) AppendMemoryWrite(segment, offset, mapMask, bytes);
  }

  const std::vector<TraceEvent>& Events() const { return events_; }
  void Clear() { events_.clear(); }

 private:
  void AppendMemoryWrite(uint16_t segment, uint16_t offset, uint8_t mapMask, uint32_t bytes);

  const FrameClock& clock_;
  std::vector<TraceEvent> events_;
};

}  // namespace platform
