/*
 * Builds a machine bound to a front end, runs a program on it and folds however it ends into a
 * RunOutcome.
 */
#include "platform/run.h"

#include "platform/run_time.h"

namespace platform {

Run::Run(FrontEnd& frontEnd, MachineConfig config) : machine_(frontEnd, std::move(config)) {
  frontEnd.Attach(machine_);
}

RunOutcome Run::Execute(void (*program)()) {
  RunOutcome outcome;
  // Made current first, so the run-time calls the program makes reach this machine.
  machine_.MakeCurrent();
  try {
    program();
  } catch (const ProgramEnd& end) {
    outcome.exitCode = end.exitCode;
    outcome.runError = end.runError;
  } catch (const StopRun& stop) {
    outcome.ending = Ending::kStopped;
    outcome.stop = stop.reason;
  }
  outcome.consoleOut = machine_.ConsoleOut();
  outcome.consoleErr = machine_.ConsoleErr();
  outcome.frames = machine_.Frame();
  return outcome;
}

}  // namespace platform
