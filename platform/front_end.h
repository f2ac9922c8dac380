#pragma once
// What the emulated machine needs from whatever drives it: host time and a way to wait. The
// machine alone moves its clock; a front end only waits in host time, hands host input to the
// machine's entry points (machine.h) and shows the screen view when a frame is done. The SDL
// window, the web page and the headless runner each implement it.
#include <cstdint>

namespace platform {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // Host time in clock ticks (see frame_clock.h) since the machine started. A front end without
  // a host clock returns 0, so emulated time then moves only when the program waits.
  virtual uint64_t HostTicks() = 0;

  // Emulated time is about to reach `ticks`. A real-time front end sleeps until then, passing
  // host events on as they come; a virtual one passes on the scripted input due by then.
  virtual void WaitUntil(uint64_t ticks) = 0;

  // A vertical retrace has begun: frame `frame` has been scanned out.
  virtual void RetraceStarted(uint64_t frame) = 0;

  // The program polled its input at tick `now` and nothing has happened since its previous
  // poll. Either wait for host input and pass it on (returning `now`), or return the tick at
  // which the next input is due; the machine moves its clock there and asks again until
  // something has happened.
  virtual uint64_t WaitForInput(uint64_t now) = 0;
};

}  // namespace platform
