#pragma once
// The adapter's output stage: planes through the attribute palette and the DAC to pixels, with
// the mouse pointer laid over them as the driver shows it. Every front end shows what this makes.
//
// Pixels are made two at a time: the planes give each pair of pixels one byte (two colour
// indices), and shuffles through the 16 colours turn them into eight bytes of output. A palette
// change alone (a fade) re-maps the pair bytes without reading
// the planes again; a frame in which nothing changed costs nothing.
//
// What changed is kept per group of eight pixels (one plane byte's, 80 to a row): a group changes
// when its pair bytes do, when it holds a colour whose value changed, or when the pointer covers
// it before or after. A front end that keeps the previous frame writes only those groups.
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/screen_view.h"

namespace platform {

inline constexpr int kScreenPixels = kScreenWidth * kScreenHeight;
// Groups of eight pixels, one per plane byte: a row's 80 are bits 0..79 of its five words.
inline constexpr int kGroupPixels = 8;
inline constexpr int kRowGroups = kBytesPerRow;
inline constexpr int kRowGroupWords = kRowGroups / 16;
using RowGroups = std::span<const uint16_t, kRowGroupWords>;

class ScanOut {
 public:
  // What Update keeps besides the pair bytes: the whole pixel frame, or nothing more, for a
  // front end that makes each row it shows when it shows it (MakeRow) and so holds no
  // 1.2 MB frame.
  enum class Frame { kWhole, kRowsOnDemand };
  // How a pixel's 32 bits hold its colour: 0xAARRGGBB as a number (a window's framebuffer), or
  // red, green, blue, alpha as bytes in memory (a web canvas's image data, read in place).
  enum class Order { kArgb, kRgbaBytes };
  explicit ScanOut(Frame frame = Frame::kWhole, Order order = Order::kArgb);

  // Brings the frame up to date with the machine; returns false when nothing on screen changed.
  bool Update(const ScreenView& screen);

  // Pixels in the scan-out's order, row by row (Frame::kWhole only).
  const std::array<uint32_t, kScreenPixels>& Pixels() const { return pixels_->pixels; }
  // Row y's pixels as the frame shows them, pointer included, made from the pair bytes.
  void MakeRow(int y, std::span<uint32_t, kScreenWidth> out) const;
  // The same for the groups set in `groups` (and those between them); the rest of `out` is left
  // as it is.
  void MakeRow(int y, std::span<uint32_t, kScreenWidth> out, RowGroups groups) const;
  // Colour indices (pointer included) and the 16 colours they stand for, for indexed captures.
  const std::array<uint8_t, kScreenPixels>& Indices();
  const std::array<uint32_t, 16>& Colours() const { return colours_; }

  // Rows whose pixels the last Update changed (a fade changes only rows holding its colours).
  const std::array<uint8_t, kScreenHeight>& ChangedRows() const { return changedRows_; }
  // Row y's groups that the last Update changed: bit g of word g / 16 for pixels 8g to 8g + 7.
  RowGroups ChangedGroups(int y) const {
    return RowGroups(changedGroups_.data() + y * kRowGroupWords, kRowGroupWords);
  }
  // Calls visit(first, end) for each run of changed rows, or once for all rows with `all`.
  template <typename Visit>
  void ForEachChangedSpan(bool all, Visit visit) const {
    for (int y = 0; y < kScreenHeight;) {
      if (!changedRows_[y] && !all) {
        ++y;
        continue;
      }
      int end = y;
      while (end < kScreenHeight && (changedRows_[end] || all)) ++end;
      visit(y, end);
      y = end;
    }
  }

  // A DAC colour as 8-bit components, 0xAARRGGBB; the same in the other order.
  static uint32_t ToPixel(const DacColour& colour);
  static uint32_t ToRgbaBytes(uint32_t argb) {
    return (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
  }

  // The two steps on their own, for measuring them (Remap: Frame::kWhole only). ConvertPlanes
  // also marks the groups whose pair bytes it changed (ChangedGroups), adding to the marks there.
  void ConvertPlanes(const VgaMemory& memory);
  void Remap();

 private:
  void RemapRows(int first, int count);
  void RemapChangedRows();
  void OverlayPointer();
  void OverlayPointer(int y, uint32_t* row) const;
  void SplitColours();
  void MarkPointerGroups();
  void MarkGroupsWithColours(uint16_t colours);

  alignas(64) std::array<uint8_t, kScreenPixels / 2> pairs_{};  // low nibble the left pixel
  std::array<uint32_t, 16> colours_{};
  // The same byte by byte, for the shuffles: blue, green, red, alpha, 16 entries each.
  alignas(16) std::array<std::array<uint8_t, 16>, 4> channels_{};
  // Both on the heap, made only when used: a window makes rows on demand and takes indices
  // only for a screenshot.
  struct alignas(64) WholeFrame {  // whole cache lines: the wide stores never split one
    std::array<uint32_t, kScreenPixels> pixels{};
  };
  std::unique_ptr<WholeFrame> pixels_;
  std::unique_ptr<std::array<uint8_t, kScreenPixels>> indices_;
  std::array<uint8_t, kScreenHeight> changedRows_{};
  std::array<uint16_t, kPlaneBytes / 16> changedGroups_{};  // bit i % 16 of word i / 16: group i
  // The groups holding any of the colours `colourGroupsOf_` (none: not found yet), kept while the
  // pair bytes stay.
  std::array<uint16_t, kPlaneBytes / 16> colourGroups_{};
  uint16_t colourGroupsOf_ = 0;
  Order order_;
  ScreenVersions shown_{~0ull, ~0ull, ~0ull};
  bool graphics_ = false;
  bool pointerVisible_ = false;
  int pointerX_ = 0, pointerY_ = 0;
};

}  // namespace platform
