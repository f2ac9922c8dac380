#pragma once
// A way of getting the scanned-out screen into the window: straight into the window's
// framebuffer (framebuffer_presenter.h) or through an SDL renderer (renderer_presenter.h),
// chosen once when the window opens (presenter_choice.h).
#include "platform/scan_out.h"

namespace frontend {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // The drawable's size in pixels (more than the window's size in points on a HiDPI display).
  virtual void DrawableSize(int& width, int& height) const = 0;
  // Shows the frame; `exposed`: the whole window needs drawing, not only what changed.
  virtual void Present(const platform::ScanOut& frame, bool exposed) = 0;
};

}  // namespace frontend
