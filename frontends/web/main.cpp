// The reader in a web page: the program on the emulated PC, run again for every issue the page
// is given.
#include <exception>
#include <memory>
#include <string>

#include "app/main.h"
#include "frontends/web/page_host.h"
#include "frontends/web/web_front_end.h"
#include "platform/run.h"

int main() {
  // Both hold the screen several times over: too much for the stack.
  auto page = std::make_unique<frontend::WebFrontEnd>();
  while (true) {
    platform::MachineConfig config;
    config.currentDirectory = frontend::page::AwaitIssue();
    config.echoConsole = false;
    auto run = std::make_unique<platform::Run>(*page, config);
    int exitCode = -1;
    std::string text;
    try {
      const platform::RunOutcome outcome = run->Execute(app::main);
      if (outcome.ending == platform::Ending::kStopped) continue;  // the page has a new issue
      exitCode = outcome.exitCode;
      text = outcome.consoleErr + outcome.consoleOut;
    } catch (const std::exception& e) {
      // The page itself failed under the run (out of memory): it says so like an ending.
      text = run->TheMachine().ConsoleErr() + run->TheMachine().ConsoleOut() + e.what();
    }
    page->Present();
    frontend::page::Ended(exitCode, text);
  }
}
