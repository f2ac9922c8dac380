#pragma once
// What the emulated machine needs from whatever drives it: host time and a way to wait. The
// machine alone moves its clock; a front end only waits in host time, hands host input to the
// machine's entry points (machine.h) and shows the screen view when a frame is done. The SDL
// window, the web page and the headless runner each implement it.
#include <cstdint>

namespace platform {

class Machine;

// Why a front end stops a run before the program ends it.
enum class StopReason {
  kClosed,       // the user closed the window
  kInputUsedUp,  // scripted input ran out while the program waited for input
  kFrameLimit,   // the run passed the frame limit it was given
  kReplaced,     // the host has another issue to run instead
};

// A front end throws this from any of its calls below to end the run where the program stands;
// the run (run.h) catches it and reports the reason. Nothing else a front end throws is an
// ending: it goes on to whoever started the run.
struct StopRun {
  StopReason reason;
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // A new run binds its machine: the one whose screen to show and whose entry points to feed,
  // from now until the next run.
  virtual void Attach(Machine& machine) = 0;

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
