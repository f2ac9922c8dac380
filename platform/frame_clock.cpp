/*
 * Emulated time as a bare tick count, with the retrace bit worked out from each tick's offset
 * within its frame. The machine asks NextStop where to pause, and MoveTo lands there and fires the
 * callback. Retrace reads go through ReadTarget and then ReadRetraceBit, so the spin count is
 * always counted against the time a read took.
 */
#include "platform/frame_clock.h"

#include <algorithm>

namespace platform {

bool FrameClock::InRetraceAt(uint64_t ticks) {
  const uint64_t offset = ticks % kTicksPerFrame;
  return offset >= kRetraceStart && offset < kRetraceEnd;
}

uint64_t FrameClock::NextTransitionAfter(uint64_t ticks) {
  const uint64_t frameStart = ticks - ticks % kTicksPerFrame;
  const uint64_t offset = ticks % kTicksPerFrame;
  if (offset < kRetraceStart) return frameStart + kRetraceStart;
  if (offset < kRetraceEnd) return frameStart + kRetraceEnd;
  return frameStart + kTicksPerFrame + kRetraceStart;
}

uint64_t FrameClock::ReadTarget() const {
  const uint64_t next = now_ + 1;
  // From the third equal read on, time jumps to the bit's next change: with now_ at 8000, past
  // retrace 7840..7872, the target is 16240.
  return sameReads_ >= 2 ? std::max(next, NextTransitionAfter(now_)) : next;
}

bool FrameClock::ReadRetraceBit() {
  const bool bit = InRetraceAt(now_);
  if (bit == lastBit_) {
    ++sameReads_;
  } else {
    lastBit_ = bit;
    sameReads_ = 1;
  }
  return bit;
}

uint64_t FrameClock::NextStop(uint64_t ticks) const {
  uint64_t retrace = now_ - now_ % kTicksPerFrame + kRetraceStart;
  if (retrace <= now_) retrace += kTicksPerFrame;
  return std::min(retrace, ticks);
}

void FrameClock::MoveTo(uint64_t stop) {
  if (stop <= now_) return;
  now_ = stop;
  ++moves_;
  // Only a stop exactly on a retrace start announces it. NextStop never steps past one, so none is
  // missed.
  if (now_ % kTicksPerFrame == kRetraceStart && onRetrace_) onRetrace_(Frame());
}

void FrameClock::CatchUp(uint64_t hostTicks, uint64_t frames) {
  if (hostTicks > now_ + frames * kTicksPerFrame) {
    now_ = hostTicks;
    ++moves_;
  }
}

}  // namespace platform
