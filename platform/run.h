#pragma once
// One run of the program on a machine of its own: the machine is built and bound to a front
// end, the program runs, and however it ends, the run says how in one value.
//
// A run ends in one of two ways, each decided by one side: the program ends itself (Halt, which
// its main ends with, or a run-time error, which ends it with the error's number), or the front
// end stops it (StopRun, front_end.h). An exception of any other kind is the host failing, not
// an ending, and goes on to the caller.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/front_end.h"
#include "platform/machine.h"

namespace platform {

enum class Ending {
  kExited,   // the program ended itself; exitCode holds its code
  kStopped,  // the front end stopped it; stop holds why
};

struct RunOutcome {
  Ending ending = Ending::kExited;
  int exitCode = 0;
  bool runError = false;  // the program ended with a run-time error, exitCode its number
  std::optional<StopReason> stop;
  // What the program wrote to the console: its standard output and its error output.
  std::string consoleOut, consoleErr;
  uint64_t frames = 0;  // the frames the machine scanned out
};

class Run {
 public:
  // Builds the machine on `frontEnd` and binds the front end to it.
  explicit Run(FrontEnd& frontEnd, MachineConfig config = {});
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Machine& TheMachine() { return machine_; }
  const Machine& TheMachine() const { return machine_; }

  // Runs `program` on this run's machine until it ends, one way or another.
  RunOutcome Execute(void (*program)());

 private:
  Machine machine_;
};

}  // namespace platform
