// The reader in a web page: the program on the emulated PC, run again for every issue the page
// is given.
#include <exception>
#include <memory>
#include <string>

#include "app/main.h"
#include "container/layout.h"
#include "frontends/short_issue.h"
#include "frontends/web/page_disk.h"
#include "frontends/web/page_host.h"
#include "frontends/web/web_front_end.h"
#include "platform/dos_files.h"
#include "platform/run.h"

namespace {

// Where the page's issue goes: the program's own file name in a folder of its own.
constexpr const char* kIssueFolder = "/issue";
const std::string kIssuePath = std::string(kIssueFolder) + "/" + std::string(kContainerName);

// What the page adds below the program's words when the issue's file was cut short.
std::string WhyTheRunEnded(int exitCode) {
  if (exitCode != platform::dos_error::kReadPastEnd) return {};
  const double size = frontend::page::IssueBytes();
  if (size >= kDataBytes) return {};
  return frontend::ShortIssueLine(frontend::page::IssueName(), static_cast<uintmax_t>(size));
}

}  // namespace

int main() {
  // Both hold the screen several times over: too much for the stack.
  auto page = std::make_unique<frontend::WebFrontEnd>();
  while (true) {
    platform::MachineConfig config;
    frontend::page::PutFile(kIssuePath, frontend::page::AwaitIssue());
    config.currentDirectory = kIssueFolder;
    config.echoConsole = false;
    auto run = std::make_unique<platform::Run>(*page, config);
    int exitCode = -1;
    std::string text;
    try {
      const platform::RunOutcome outcome = run->Execute(app::main);
      if (outcome.ending == platform::Ending::kStopped) continue;  // the page has a new issue
      exitCode = outcome.exitCode;
      text = outcome.consoleErr + outcome.consoleOut;
      const std::string why = WhyTheRunEnded(exitCode);
      if (!why.empty()) text += (text.empty() || text.ends_with('\n') ? "" : "\n") + why;
    } catch (const std::exception& e) {
      // The page itself failed under the run (out of memory): it says so like an ending.
      text = run->TheMachine().ConsoleErr() + run->TheMachine().ConsoleOut() + e.what();
    }
    page->Present();
    frontend::page::Ended(exitCode, text);
  }
}
