// The whole reader, headless, on any text region, with a fixed short script: it ends, waits, or
// reaches its frame limit; it never crashes, never writes outside the planes, and gives back
// every block it took.
//
// The two picture regions are fixed and cheap: runs of no bytes, which the decoder reads to the
// region's end without drawing (decoding every kind of stream is fuzz_picture's work). The input
// is the text region: short inputs stand in front of zeros, so most runs reach the reader's
// pages; longer ones are cut at the region's end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <vector>

#include "app/main.h"
#include "container/layout.h"
#include "container/picture_decoder.h"
#include "frontends/headless/script.h"
#include "platform/machine_internals.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The data's first two regions as a picture stream of empty runs, one after another.
std::vector<uint8_t> EmptyPictureRegions() {
  constexpr uint8_t kEmptyRun[] = {kRunEscape, 0, 0};
  std::vector<uint8_t> regions(kIntroRegionBytes + kMainRegionBytes);
  for (size_t at = 0; at < regions.size(); ++at) {
    // Each region starts a token of its own: the main region is read from its own start.
    const size_t inRegion = at < kIntroRegionBytes ? at : at - kIntroRegionBytes;
    regions[at] = kEmptyRun[inRegion % 3];
  }
  return regions;
}

// Writes the container once, then only its text region, in place: the same blocks on disk
// every time, no file system work for the pictures.
void WriteContainer(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  static const bool written = [&] {
    std::vector<uint8_t> file = EmptyPictureRegions();
    file.resize(kDataBytes, 0);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), kDataBytes);
    return true;
  }();
  (void)written;
  static std::vector<uint8_t> text(kTextRegionBytes);
  const size_t used = std::min<size_t>(size, kTextRegionBytes);
  std::copy(data, data + used, text.begin());
  std::fill(text.begin() + static_cast<std::ptrdiff_t>(used), text.end(), 0);
  std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(kDataBytes - kTextRegionBytes);
  out.write(reinterpret_cast<const char*>(text.data()), kTextRegionBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::QuietMachine quiet(fuzz::ScratchFolder());
  static const auto script =
      frontend::ParseScript("Down Enter Right Right Left Down Esc Right Esc");
  WriteContainer(fuzz::ScratchFolder() / kContainerName, data, size);
  quiet.Reset();
  quiet.front->frameLimit = 3000;
  quiet.front->SetScript(script);
  const auto outcome = quiet.run->Execute(app::main);
  const platform::MachineInternals units(quiet.TheMachine());
  fuzz::Require(quiet.TheMachine().OffscreenWrites() == 0, "a write landed outside the planes");
  fuzz::Require(units.runTime.HeapFaults().empty(), "a block given back with another size");
  if (outcome.ending == platform::Ending::kExited && outcome.exitCode == 0) {
    fuzz::Require(units.runTime.BlocksInUse() == 0, "an orderly end kept blocks");
  }
  return 0;
}
