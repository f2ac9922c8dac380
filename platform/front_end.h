#pragma once
// What the emulated machine needs from whatever drives it: host time, a way to wait, and a
// place to send finished frames. The SDL window and the headless runner both implement it.
#include <cstdint>

namespace platform {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // Host time in clock ticks (see frame_clock.h) since the machine started. A front end without
  // a host clock returns 0, so emulated time then moves only when the program waits.
  virtual uint64_t HostTicks() = 0;

  // The emulated clock is about to move to `ticks`. A real-time front end sleeps until then,
  // handling host events; a virtual one delivers the scripted input due by then.
  virtual void WaitUntil(uint64_t ticks) = 0;

  // A vertical retrace has begun: frame `frame` has been scanned out.
  virtual void RetraceStarted(uint64_t frame) = 0;

  // The program polled its input and nothing has happened since its previous poll. Block until
  // something does (input, or the end of the run).
  virtual void WaitForInput() = 0;
};

}  // namespace platform
