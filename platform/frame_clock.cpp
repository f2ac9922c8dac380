#include "platform/frame_clock.h"

#include <algorithm>

#include "platform/front_end.h"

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

bool FrameClock::ReadRetrace() {
  CatchUp();
  uint64_t target = now_ + 1;
  if (sameReads_ >= 2) target = std::max(target, NextTransitionAfter(now_));
  AdvanceTo(target);
  const bool bit = InRetraceAt(now_);
  if (bit == lastBit_) {
    ++sameReads_;
  } else {
    lastBit_ = bit;
    sameReads_ = 1;
  }
  return bit;
}

void FrameClock::AdvanceTo(uint64_t ticks) {
  while (ticks > now_) {
    uint64_t retrace = now_ - now_ % kTicksPerFrame + kRetraceStart;
    if (retrace <= now_) retrace += kTicksPerFrame;
    if (retrace > ticks) break;
    frontEnd_.WaitUntil(retrace);
    now_ = retrace;
    ++moves_;
    frontEnd_.RetraceStarted(now_ / kTicksPerFrame);
  }
  if (ticks > now_) {
    frontEnd_.WaitUntil(ticks);
    now_ = ticks;
    ++moves_;
  }
}

void FrameClock::CatchUp(uint64_t frames) {
  const uint64_t host = frontEnd_.HostTicks();
  if (host > now_ + frames * kTicksPerFrame) {
    now_ = host;
    ++moves_;
  }
}

}  // namespace platform
