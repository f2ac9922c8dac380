#include "platform/scan_out.h"

#include <cstring>

namespace platform {

namespace {

// The pointer, hot spot at the top-left: '#' outline (colour 0), 'o' body (colour 15).
constexpr const char* kPointer[] = {
    "#           ", "##          ", "#o#         ", "#oo#        ", "#ooo#       ",
    "#oooo#      ", "#ooooo#     ", "#oooooo#    ", "#ooooooo#   ", "#oooooooo#  ",
    "#ooooo#####  ", "#oo#oo#     ", "#o# #oo#    ", "##  #oo#    ", "#    #oo#   ",
    "     #oo#   ", "      ##    ",
};

// Spreads the 8 bits of a plane byte over 8 bytes, leftmost pixel first.
constexpr std::array<uint64_t, 256> MakeSpread() {
  std::array<uint64_t, 256> table{};
  for (int value = 0; value < 256; ++value) {
    uint64_t spread = 0;
    for (int pixel = 0; pixel < 8; ++pixel) {
      if (value & (0x80 >> pixel)) spread |= uint64_t{1} << (8 * pixel);
    }
    table[value] = spread;
  }
  return table;
}
constexpr std::array<uint64_t, 256> kSpread = MakeSpread();

}  // namespace

uint32_t ScanOut::ToPixel(const DacColour& c) {
  // 6-bit DAC levels to 8 bits: the top bits repeat into the bottom ones, so 63 becomes 255.
  auto widen = [](uint8_t v) { return static_cast<uint32_t>(v << 2 | v >> 4); };
  return 0xFF000000u | widen(c.red) << 16 | widen(c.green) << 8 | widen(c.blue);
}

void ScanOut::ConvertPlanes(const VgaMemory& memory) {
  for (uint32_t offset = 0; offset < kPlaneBytes; ++offset) {
    const uint64_t eight = kSpread[memory.planes[0][offset]] |
                           kSpread[memory.planes[1][offset]] << 1 |
                           kSpread[memory.planes[2][offset]] << 2 |
                           kSpread[memory.planes[3][offset]] << 3;
    std::memcpy(&planeIndices_[offset * 8], &eight, 8);
  }
}

void ScanOut::OverlayPointer(const MouseDriver& mouse) {
  if (!mouse.PointerVisible()) return;
  int row = 0;
  for (const char* line : kPointer) {
    const int y = mouse.Y() + row++;
    if (y < 0 || y >= kScreenHeight) continue;
    for (int column = 0; line[column] != '\0'; ++column) {
      const int x = mouse.X() + column;
      if (x < 0 || x >= kScreenWidth || line[column] == ' ') continue;
      const uint8_t index = line[column] == '#' ? 0 : 15;
      indices_[y * kScreenWidth + x] = index;
      pixels_[y * kScreenWidth + x] = colours_[index];
    }
  }
}

bool ScanOut::Update(const Machine& machine) {
  const ScreenVersions& now = machine.Versions();
  const bool graphics = machine.GraphicsMode();
  if (now == shown_ && graphics == graphics_) return false;
  if (!graphics) {
    // Text mode shows an empty black screen here: nothing is ever written to it.
    planeIndices_.fill(0);
    indices_.fill(0);
    pixels_.fill(0xFF000000u);
    colours_.fill(0xFF000000u);
    shown_ = now;
    graphics_ = graphics;
    return true;
  }
  if (now.planes != shown_.planes || graphics != graphics_) ConvertPlanes(machine.memory);
  for (int i = 0; i < 16; ++i) colours_[i] = ToPixel(machine.dac.Entry(kAttributeToDac[i]));
  indices_ = planeIndices_;
  for (int i = 0; i < kScreenPixels; ++i) pixels_[i] = colours_[indices_[i]];
  OverlayPointer(machine.mouse);
  shown_ = now;
  graphics_ = graphics;
  return true;
}

}  // namespace platform
