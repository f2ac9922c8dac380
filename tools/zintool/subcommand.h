#pragma once
// What every subcommand's file gives the command line: a Register function that adds the
// subcommand and its options to the app, and, when the command line chooses it, sets the run.
#include <functional>
#include <iosfwd>

namespace tools {

// Where a run writes: its report, and its problems (one line each).
struct Streams {
  std::ostream& out;
  std::ostream& err;
};

// The run a command line chose, returning the exit code: set by the chosen subcommand.
using Chosen = std::function<int()>;

}  // namespace tools
