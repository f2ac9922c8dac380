// The reader: the program on the emulated PC, in a window.
//
// usage: zintal-reader [ISSUE] [--fullscreen] [--scale N]
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/main.h"
#include "container/layout.h"
#include "frontends/sdl/end_message.h"
#include "frontends/sdl/issue_search.h"
#include "frontends/sdl/sdl_front_end.h"
#include "frontends/sdl/window_icon.h"
#include "platform/run.h"

namespace fs = std::filesystem;

namespace {

constexpr int kUsageExit = 2;  // a command line the reader can't take

fs::path Self(const char* argv0) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::absolute(argv0) : self;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = fs::path(argv[0]).filename().string();
  CLI::App cli{"Reads an issue of a disk magazine in a window. Without ISSUE: " +
                   std::string(kContainerName) +
                   " in the current folder, the issue this program carries, or the issue "
                   "installed with it.",
               name};
  std::optional<fs::path> issue;
  frontend::WindowOptions options;
  cli.add_option("ISSUE", issue, "A packed issue (an executable with the issue behind it)");
  cli.add_flag("--fullscreen", options.fullscreen, "Start fullscreen (Alt+Enter toggles)");
  cli.add_option("--scale", options.scale, "Open the window at N times 640x480")
      ->check(CLI::Range(1, 16));
  cli.set_version_flag("--version", name + " " + ZINTAL_VERSION);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return cli.exit(e);  // --help, --version
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s; try '%s --help'\n", name.c_str(), e.what(), name.c_str());
    return kUsageExit;
  }

  const fs::path self = Self(argv[0]);
  const frontend::IssueSearch search =
      frontend::FindIssue(issue, self, self.parent_path() / ZINTAL_INSTALLED_ISSUE);
  options.title = search.issue.filename().string();
  options.icon = frontend::WindowIcon();

  frontend::SdlFrontEnd window;
  try {
    window.Open(options);
  } catch (const frontend::WindowError& e) {
    std::fprintf(stderr, "%s: can't open a window: %s\n", name.c_str(), e.what());
    return 1;
  }
  platform::MachineConfig config;
  if (!search.mapTo.empty()) config.hostFiles[std::string(kContainerName)] = search.mapTo;
  platform::Run run(window, config);
  const platform::RunOutcome outcome = run.Execute(app::main);
  // Closing the window is the reader's orderly end too.
  const int code = outcome.ending == platform::Ending::kStopped ? 0 : outcome.exitCode;
  if (const std::string why = frontend::WhyTheReaderEnded(code, search); !why.empty()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
  }
  return code;
}
