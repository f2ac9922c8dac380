#pragma once
// What the fuzz targets share: a quiet headless machine in mode 12h, and the invariants they
// check after every input.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "frontends/headless/headless.h"
#include "platform/machine.h"

namespace fuzz {

// Stops the run with a message: the fuzzer reports it as a crash with its input.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void Require(bool holds, const char* what) {
  if (!holds) Fail(what);
}

struct QuietMachine {
  explicit QuietMachine(const std::filesystem::path& folder = ".") {
    platform::MachineConfig config;
    config.echoConsole = false;
    config.currentDirectory = folder;
    machine = std::make_unique<platform::Machine>(front, config);
    front.Attach(*machine);
  }
  frontend::HeadlessFrontEnd front;
  std::unique_ptr<platform::Machine> machine;
};

}  // namespace fuzz
