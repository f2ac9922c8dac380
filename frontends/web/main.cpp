// The reader in a web page: the program on the emulated PC, run again for every issue the page
// is given.
#include <exception>
#include <memory>
#include <string>

#include "app/main.h"
#include "frontends/web/page_host.h"
#include "frontends/web/web_front_end.h"
#include "platform/machine.h"

int main() {
  // Both hold the screen several times over: too much for the stack.
  auto page = std::make_unique<frontend::WebFrontEnd>();
  while (true) {
    platform::MachineConfig config;
    config.currentDirectory = frontend::page::AwaitIssue();
    config.echoConsole = false;
    auto machine = std::make_unique<platform::Machine>(*page, config);
    page->Attach(*machine);
    int exitCode = 0;
    std::string problem;
    try {
      app::main();
    } catch (const platform::ProgramEnd& end) {
      exitCode = end.exitCode;
    } catch (const frontend::NewIssue&) {
      continue;
    } catch (const std::exception& e) {
      exitCode = -1;
      problem = e.what();
    }
    page->Present();
    frontend::page::Ended(exitCode, machine->ConsoleErr() + machine->ConsoleOut() + problem);
  }
}
