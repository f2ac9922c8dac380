// The reader: the program on the emulated PC, in a window.
#include <cstdio>
#include <string>

#include "app/main.h"
#include "frontends/sdl/sdl_front_end.h"
#include "platform/machine.h"

int main() {
  frontend::SdlFrontEnd window;
  std::string error;
  if (!window.Open(error)) {
    std::fprintf(stderr, "zintal01: can't open a window: %s\n", error.c_str());
    return 1;
  }
  platform::Machine machine(window);
  window.Attach(machine);
  try {
    app::main();
  } catch (const platform::ProgramEnd& end) {
    return end.exitCode;
  }
  return 0;
}
