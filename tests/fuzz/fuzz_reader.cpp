// The whole reader, headless, on any data tail, with a fixed short script: it ends, waits, or
// reaches its frame limit; it never crashes, never writes outside the planes, and gives back
// every block it took.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main.h"
#include "container/layout.h"
#include "frontends/headless/script.h"
#include "platform/machine_internals.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder = [] {
    const auto path = std::filesystem::temp_directory_path() /
                      ("zintal-fuzz-reader-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  {
    // Short inputs stand in front of a zero tail, so most runs reach the reader's pages.
    std::vector<uint8_t> file(data, data + size);
    if (file.size() < static_cast<size_t>(kDataBytes)) file.resize(kDataBytes, 0);
    std::ofstream out(folder / "zintal01.exe", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
  }
  fuzz::QuietMachine quiet(folder);
  quiet.front.frameLimit = 3000;
  quiet.front.SetScript(frontend::ParseScript("Down Enter Right Right Left Down Esc Right Esc"));
  const auto outcome = frontend::RunHeadless(*quiet.machine, [] { app::main(); });
  fuzz::Require(quiet.machine->OffscreenWrites() == 0, "a write landed outside the planes");
  fuzz::Require(platform::MachineInternals(*quiet.machine).runTime.HeapFaults().empty(),
                "a block given back with another size");
  if (outcome.result == frontend::RunResult::kExited && outcome.exitCode == 0) {
    fuzz::Require(platform::MachineInternals(*quiet.machine).runTime.BlocksInUse() == 0,
                  "an orderly end kept blocks");
  }
  return 0;
}
