#pragma once
// What the fuzz targets share: a quiet headless machine in mode 12h that is made new for each
// input in the same storage, a scratch folder that goes when the process ends, and the
// invariants they check after every input.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "frontends/headless/headless.h"
#include "platform/run.h"
#include "tests/test_support.h"

namespace fuzz {

// This process's scratch folder, made on first use (ScratchFolder below).
inline std::optional<testing_support::TempDir>& Scratch() {
  static std::optional<testing_support::TempDir> folder;
  return folder;
}

// Stops the run with a message: the fuzzer reports it as a crash with its input. The scratch
// folder goes first; the fuzzer keeps the input itself.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  Scratch().reset();
  std::abort();
}

inline void Require(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// One per process. Reset() builds the front end and the run's machine afresh in place: the state
// a new machine has, without allocating a megabyte and a half of fresh pages for every input.
class QuietMachine {
 public:
  explicit QuietMachine(std::filesystem::path folder = ".") : folder_(std::move(folder)) {
    Reset();
  }
  void Reset() {
    run.reset();
    front.emplace();
    platform::MachineConfig config;
    config.echoConsole = false;
    config.currentDirectory = folder_;
    run.emplace(*front, config);
  }
  platform::Machine& TheMachine() { return run->TheMachine(); }

  std::optional<frontend::HeadlessFrontEnd> front;
  std::optional<platform::Run> run;

 private:
  std::filesystem::path folder_;
};

// A folder of this process's own under the temporary directory. It goes when the process ends
// (libFuzzer ends a timed run with exit()) or an invariant breaks; only a sanitizer's report or
// a timeout, which end the process at once, leave it behind.
inline const std::filesystem::path& ScratchFolder() {
  if (!Scratch()) Scratch().emplace();
  return Scratch()->Path();
}

}  // namespace fuzz
