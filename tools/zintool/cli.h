#pragma once
// The zintool command line: it composes the subcommands (each in its own file, with its options)
// and is the one place errors are printed and turned into the exit code.
#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

// The exit status of a command line the tool can't take.
inline constexpr int kUsageExit = 2;

// The command line as the zintool program runs it; returns the exit code.
int RunZintool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tools
