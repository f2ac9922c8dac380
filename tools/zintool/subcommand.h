#pragma once
// What every subcommand's file pair shares: the streams it writes to, and the run a command line
// chose.
#include <functional>
#include <ostream>

namespace tools {

struct Streams {
  std::ostream& out;
  std::ostream& err;
};
// The run a command line chose: set by the chosen subcommand's callback, run by RunZintool.
using Chosen = std::function<int()>;

}  // namespace tools
