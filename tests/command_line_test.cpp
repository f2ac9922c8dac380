// The reader's command line: what each form of argument gives, and the forms it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/sdl/command_line.h"

namespace {

using Action = frontend::CommandLine::Action;

frontend::CommandLine Parse(const std::vector<const char*>& arguments) {
  return frontend::ParseCommandLine(arguments);
}

// Each case gives the arguments and the expected issue path, fullscreen flag and scale; a scale of
// 0 is what the parse gives without --scale.
TEST(CommandLine, TakesAnIssueAndTheWindowOptions) {
  struct Case {
    std::vector<const char*> arguments;
    const char* issue;  // null: none
    bool fullscreen;
    int scale;
  };
  const Case cases[] = {
      {{}, nullptr, false, 0},
      {{"issue.exe"}, "issue.exe", false, 0},
      {{"--fullscreen", "a/b.exe"}, "a/b.exe", true, 0},
      {{"--scale", "3", "x"}, "x", false, 3},
      {{"x", "--scale=16"}, "x", false, 16},
      {{"--scale=1", "--fullscreen"}, nullptr, true, 1},
      {{"-"}, "-", false, 0},                    // a file named "-"
      {{"--", "--scale"}, "--scale", false, 0},  // after "--" a name, not an option
  };
  for (const Case& c : cases) {
    const auto line = Parse(c.arguments);
    // Labels failures with the first argument, or (none) for the empty list.
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
    // The error text is printed with a failure, to show why a case was refused.
    EXPECT_EQ(line.action, Action::kRun) << line.error;
    EXPECT_EQ(line.issue.has_value(), c.issue != nullptr);
    // Guarded so a missing issue, already reported above, is not dereferenced.
    if (c.issue && line.issue) {
      EXPECT_EQ(line.issue->string(), c.issue);
    }
    EXPECT_EQ(line.fullscreen, c.fullscreen);
    EXPECT_EQ(line.scale, c.scale);
  }
}

// An issue before -h and an unknown option after --help still give help.
TEST(CommandLine, HelpAndVersionWinOverTheRest) {
  EXPECT_EQ(Parse({"x", "-h"}).action, Action::kHelp);
  EXPECT_EQ(Parse({"--help", "--bogus"}).action, Action::kHelp);
  EXPECT_EQ(Parse({"--version"}).action, Action::kVersion);
  // The help text is checked for parts only, so wording around them can change.
  const std::string help = frontend::CommandLineHelp("zintal-reader", "About.");
  for (const char* part : {"About.\n", "Usage: zintal-reader [OPTIONS] [ISSUE]", "ISSUE",
                           "--fullscreen", "--scale N", "--version", "-h,--help"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
}

// Each case must be a usage error whose message holds the given part: out-of-range, empty,
// malformed and overflowing scales, a repeated scale, a second issue and a value on --fullscreen.
TEST(CommandLine, RefusesWhatItCantTake) {
  struct Case {
    std::vector<const char*> arguments;
    const char* said;  // a part of the error
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"a", "b"}, "'b' is a second"},
      {{"--scale"}, "needs a number"},
      {{"--scale", "0"}, "'0' is not a number from 1 to 16"},
      {{"--scale", "17"}, "'17'"},
      {{"--scale=2x"}, "'2x'"},
      {{"--scale="}, "'' is not"},
      {{"--scale", "-1"}, "'-1'"},
      {{"--scale", "99999999999"}, "'99999999999'"},
      {{"--scale=2", "--scale", "3"}, "twice"},
      {{"--fullscreen=1"}, "unknown option"},
  };
  for (const Case& c : cases) {
    const auto line = Parse(c.arguments);
    EXPECT_EQ(line.action, Action::kUsageError) << c.arguments[0];
    // Prints the first argument and the full error when the part is not found.
    EXPECT_NE(line.error.find(c.said), std::string::npos) << c.arguments[0] << ": " << line.error;
  }
}

}  // namespace
