#pragma once
// Frames scaled here straight into the window's framebuffer: at a whole multiple only the groups
// of eight pixels that changed are written, and the spans of rows holding them sent; otherwise
// sharp scaling into a scratch surface first.
#include <array>
#include <cstdint>
#include <vector>

#include "frontends/sdl/presenter.h"
#include "frontends/sdl/sdl_ptr.h"
#include "frontends/sdl/viewport.h"

namespace frontend {

class FramebufferPresenter : public Presenter {
 public:
  explicit FramebufferPresenter(SDL_Window* window) : window_(window) {}
  void DrawableSize(int& width, int& height) const override;
  void Present(const platform::ScanOut& frame, bool exposed) override;

 private:
  void PresentWhole(const platform::ScanOut& frame, bool exposed, SDL_Surface* surface,
                    const Rect& place, int scale);

  SDL_Window* window_;
  SdlPtr<SDL_Surface> sharp_;    // the screen at a whole multiple, for the final smooth pass
  std::vector<SDL_Rect> spans_;  // the changed rows' places in the window, kept between frames
  alignas(64) std::array<uint32_t, platform::kScreenWidth> row_{};  // the row being scaled
};

}  // namespace frontend
