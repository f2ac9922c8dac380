#pragma once
// Frames through an SDL renderer: a streaming texture of the screen, drawn at whole multiples
// with nearest sampling, or sharp-scaled through a target texture in between.
#include <string>

#include "frontends/sdl/presenter.h"
#include "frontends/sdl/sdl_ptr.h"

namespace frontend {

class RendererPresenter : public Presenter {
 public:
  // False with SDL's message when no renderer or texture can be made.
  bool Open(SDL_Window* window, std::string& error);
  void DrawableSize(int& width, int& height) const override;
  void Present(const platform::ScanOut& frame, bool exposed) override;

 private:
  // Makes the rows the frame changed (or all) into the texture.
  void UpdateRows(const platform::ScanOut& frame, bool all);

  SdlPtr<SDL_Renderer> renderer_;
  SdlPtr<SDL_Texture> screen_;
  SdlPtr<SDL_Texture> sharp_;  // the screen at a whole multiple, for the final smooth pass
  int sharpScale_ = 0;
  bool filled_ = false;  // every row of the texture written once
};

}  // namespace frontend
