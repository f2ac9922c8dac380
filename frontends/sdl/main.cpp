// The reader: the program on the emulated PC, in a window.
//
// usage: zintal-reader [ISSUE] [--fullscreen] [--scale N]
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

#include "app/main.h"
#include "container/layout.h"
#include "files/file_io.h"
#include "frontends/sdl/command_line.h"
#include "frontends/sdl/end_message.h"
#include "frontends/sdl/issue_search.h"
#include "frontends/sdl/sdl_front_end.h"
#include "frontends/sdl/window_icon.h"
#include "platform/run.h"

namespace fs = std::filesystem;

namespace {

constexpr int kUsageExit = 2;  // a command line the reader can't take

}  // namespace

int main(int argc, char** argv) {
  // Only the file name of argv[0] is used, for messages and the help text.
  const std::string name = fs::path(argv[0]).filename().string();
  const frontend::CommandLine line =
      frontend::ParseCommandLine(std::span<const char* const>(argv + 1, argc > 1 ? argc - 1 : 0));
  switch (line.action) {
    case frontend::CommandLine::Action::kHelp:
      std::fputs(frontend::CommandLineHelp(
                     name, "Reads an issue of a disk magazine in a window. Without ISSUE: " +
                               std::string(kContainerName) +
                               " in the current folder, the issue this program carries, or the "
                               "issue installed with it.")
                     .c_str(),
                 stdout);
      return 0;
    case frontend::CommandLine::Action::kVersion:
      std::printf("%s %s\n", name.c_str(), ZINTAL_VERSION);
      return 0;
    case frontend::CommandLine::Action::kUsageError:
      std::fprintf(stderr, "%s: %s; try '%s --help'\n", name.c_str(), line.error.c_str(),
                   name.c_str());
      // Usage errors exit with kUsageExit, apart from the exit code 1 used when no window opens.
      return kUsageExit;
    case frontend::CommandLine::Action::kRun:
      break;
  }
  frontend::WindowOptions options;
  options.fullscreen = line.fullscreen;
  options.scale = line.scale;

  // The installed issue is looked for beside the reader's own executable.
  const fs::path self = files::ThisProgram(argv[0]);
  const frontend::IssueSearch search =
      frontend::FindIssue(line.issue, self, self.parent_path() / ZINTAL_INSTALLED_ISSUE);
  // The title names the chosen file even when it was not found.
  options.title = search.issue.filename().string();
  options.icon = frontend::WindowIcon();

  frontend::SdlFrontEnd window;
  try {
    // The window must exist before the run, since the run uses it as its front end.
    window.Open(options);
  } catch (const frontend::WindowError& e) {
    std::fprintf(stderr, "%s: can't open a window: %s\n", name.c_str(), e.what());
    return 1;
  }
  platform::MachineConfig config;
  // The fixed name is mapped only when the search chose a file other than the one in the current
  // folder.
  if (!search.mapTo.empty()) config.hostFiles[std::string(kContainerName)] = search.mapTo;
  platform::Run run(window, config);
  // app::main runs on the emulated machine, with this window as its screen, input and clock.
  const platform::RunOutcome outcome = run.Execute(app::main);
  // Closing the window is the reader's orderly end too.
  const int code = outcome.ending == platform::Ending::kStopped ? 0 : outcome.exitCode;
  // WhyTheReaderEnded gets the search so a failure can list every place tried.
  if (const std::string why = frontend::WhyTheReaderEnded(code, search); !why.empty()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
  }
  // The process ends with the program's own exit code, or 0 when the window was closed.
  return code;
}
