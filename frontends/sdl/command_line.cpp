/*
 * Parses the reader's arguments into a CommandLine without an option library, and builds the
 * --help text from the kOptions table. Arguments are read left to right. --help and --version
 * return at once. Any mistake returns a fresh CommandLine that carries only kUsageError and its
 * message.
 */
#include "frontends/sdl/command_line.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace frontend {

namespace {

// The error messages below spell out the same limit of 16.
constexpr int kMaxScale = 16;

struct Option {
  std::string_view name;
  std::string_view value;  // the value's name; empty for a flag
  std::string_view what;
};
// Used only for the help text; ParseCommandLine matches the option names itself.
constexpr Option kOptions[] = {
    {"-h,--help", "", "Print this help message and exit"},
    {"--fullscreen", "", "Start fullscreen (Alt+Enter toggles)"},
    {"--scale", "N", "Open the window at N times 640x480 (N from 1 to 16)"},
    {"--version", "", "Print the program's version and exit"},
};

// On failure `scale` is left as it was.
bool ParseScale(std::string_view text, int& scale) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxScale)
    return false;
  scale = value;
  return true;
}

CommandLine Wrong(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::kUsageError;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
  CommandLine line;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // A lone "-", and any argument not starting with '-', is the issue. After "--" every argument
    // is.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      if (line.issue)
        return Wrong("one issue at most; '" + std::string(argument) + "' is a second");
      line.issue = std::filesystem::path(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-h" || argument == "--help") {
      line.action = CommandLine::Action::kHelp;
      return line;
    } else if (argument == "--version") {
      line.action = CommandLine::Action::kVersion;
      return line;
    } else if (argument == "--fullscreen") {
      line.fullscreen = true;
    } else if (argument == "--scale" || argument.starts_with("--scale=")) {
      std::string_view value;
      if (argument == "--scale") {
        // "--scale" given as the last argument has no value.
        if (i + 1 == arguments.size()) return Wrong("--scale needs a number from 1 to 16");
        value = arguments[++i];
      } else {
        // 8 is the length of "--scale=", so "--scale=3" gives "3".
        value = argument.substr(8);
      }
      // This is checked once the value has been read, so "--scale 2 --scale 3" fails on the second
      // option.
      if (line.scale != 0) return Wrong("--scale given twice");
      if (!ParseScale(value, line.scale))
        return Wrong("--scale: '" + std::string(value) + "' is not a number from 1 to 16");
    } else {
      return Wrong("unknown option '" + std::string(argument) + "'");
    }
  }
  return line;
}

std::string CommandLineHelp(const std::string& name, const std::string& about) {
  std::string help =
      about + "\nUsage: " + name + " [OPTIONS] [ISSUE]\n\nPositionals:\n" +
      "  ISSUE              A packed issue (an executable with the issue behind it)\n" +
      "\nOptions:\n";
  for (const Option& option : kOptions) {
    std::string left = std::string(option.name);
    if (!option.value.empty()) left += " " + std::string(option.value);
    // The left column is padded to at least 19 characters, with at least one space: "--scale N" (9
    // characters) is padded to 19, and a longer entry gets one space.
    left.resize(std::max<size_t>(left.size() + 1, 19), ' ');
    help += "  " + left + std::string(option.what) + "\n";
  }
  return help;
}

}  // namespace frontend
