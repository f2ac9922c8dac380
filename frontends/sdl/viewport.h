#pragma once
// Where the 640x480 screen lies in a window, and window positions back to screen pixels.

#include <cstdint>
#include <span>

#include "platform/mode12h.h"
#include "platform/scan_out.h"

namespace frontend {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The largest whole multiple of 640x480 that fits `width` x `height` (at least 1).
int WholeScale(int width, int height);
// Sharp scaling: the screen goes to its place at the largest whole multiple that fits, and when
// that does not fill the place, a smooth pass stretches it the rest of the way.
struct Scaling {
  int whole = 1;
  bool exact = true;  // the whole multiple fills the place: no smooth pass
};
Scaling ScalingFor(const Rect& place);
// The screen's place in a drawable of this size: 4:3 with black bars, centred.
Rect ScreenRect(int width, int height);
// A window position (in the same units as `rect`) to a screen pixel: floored, then clamped to
// 0..639 and 0..479.
void WindowToScreen(const Rect& rect, double windowX, double windowY, int& x, int& y);
// A screen pixel to the centre of its place in the window.
void ScreenToWindow(const Rect& rect, int x, int y, double& windowX, double& windowY);

// Writes one row of the screen at a whole `scale` into `out`: `scale` rows, `pitch` pixels
// apart, each pixel a scale x scale square.
void ScaleRow(std::span<const uint32_t, platform::kScreenWidth> row, int scale, uint32_t* out,
              int pitch);
// The same for the groups of eight pixels set in `groups` only (bit g of word g / 16: pixels 8g
// to 8g + 7); what `out` holds elsewhere is left as it is.
void ScaleGroups(std::span<const uint32_t, platform::kScreenWidth> row, int scale,
                 platform::RowGroups groups, uint32_t* out, int pitch);

}  // namespace frontend
