#pragma once
// What a front end may read of the machine's screen: the four planes, the 16 colours as the
// attribute palette and the DAC give them, the mouse pointer as the driver shows it, and
// version counters that change whenever any of them may have.
#include <cstdint>

#include "platform/mouse_driver.h"
#include "platform/vga_dac.h"
#include "platform/vga_memory.h"
#include "platform/video_bios.h"

namespace platform {

// Version counters of what the screen shows, so a front end converts only what changed.
struct ScreenVersions {
  uint64_t planes = 0, palette = 0, pointer = 0;
  bool operator==(const ScreenVersions&) const = default;
};

class ScreenView {
 public:
  ScreenView(const VgaMemory& memory, const VgaDac& dac, const MouseDriver& mouse,
             const VideoBios& videoBios, const ScreenVersions& versions)
      : memory_(memory), dac_(dac), mouse_(mouse), videoBios_(videoBios), versions_(versions) {}

  const VgaMemory& Memory() const { return memory_; }
  // The DAC colour that colour index `index` (0..15) shows.
  const DacColour& Colour(int index) const { return dac_.Entry(kAttributeToDac[index]); }
  bool GraphicsMode() const { return videoBios_.Mode() == kGraphicsMode; }

  bool MousePresent() const { return mouse_.Present(); }
  bool PointerVisible() const { return mouse_.PointerVisible(); }
  int PointerX() const { return mouse_.X(); }
  int PointerY() const { return mouse_.Y(); }

  const ScreenVersions& Versions() const { return versions_; }

 private:
  const VgaMemory& memory_;
  const VgaDac& dac_;
  const MouseDriver& mouse_;
  const VideoBios& videoBios_;
  const ScreenVersions& versions_;
};

}  // namespace platform
