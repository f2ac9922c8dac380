/*
 * Draws frames through an SDL renderer. Open makes the renderer and a screen-sized streaming ARGB
 * texture. Present rewrites the changed rows into that texture, clears to black, then copies the
 * texture into the rectangle ScreenRect picks. It copies directly, or through a target texture at
 * a whole multiple that is then scaled smoothly.
 */
#include "frontends/sdl/renderer_presenter.h"

#include "frontends/sdl/viewport.h"

namespace frontend {

bool RendererPresenter::Open(SDL_Window* window, std::string& error) {
  // This first asks for a renderer that supports target textures, which the sharp pass needs; the
  // next line accepts any renderer.
  renderer_.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE));
  if (!renderer_) renderer_.reset(SDL_CreateRenderer(window, -1, 0));
  if (!renderer_) {
    error = SDL_GetError();
    return false;
  }
  screen_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STREAMING, platform::kScreenWidth,
                                  platform::kScreenHeight));
  if (!screen_) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetTextureScaleMode(screen_.get(), SDL_ScaleModeNearest);
  return true;
}

void RendererPresenter::DrawableSize(int& width, int& height) const {
  SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
}

// The texture keeps the screen: only the rows that changed are made again, straight into it.
void RendererPresenter::UpdateRows(const platform::ScanOut& frame, bool all) {
  // Each span is the half-open row range [first, end).
  frame.ForEachChangedSpan(all, [&](int first, int end) {
    const SDL_Rect rows{0, first, platform::kScreenWidth, end - first};
    void* pixels = nullptr;
    int pitch = 0;
    // When a lock fails, that span is skipped and its rows stay stale until they change again or
    // the window is exposed.
    if (SDL_LockTexture(screen_.get(), &rows, &pixels, &pitch) != 0) return;
    for (int row = first; row < end; ++row) {
      // Rows are addressed by the returned pitch, which may be wider than one row of pixels.
      auto* out =
          reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + (row - first) * pitch);
      frame.MakeRow(row, std::span<uint32_t, platform::kScreenWidth>(out, platform::kScreenWidth));
    }
    SDL_UnlockTexture(screen_.get());
  });
}

void RendererPresenter::Present(const platform::ScanOut& frame, bool exposed) {
  // Every row is written on the first present, since nothing has been written into the texture
  // yet.
  UpdateRows(frame, exposed || !filled_);
  filled_ = true;
  int width = 0, height = 0;
  DrawableSize(width, height);
  const Rect place = ScreenRect(width, height);
  const SDL_Rect destination{place.x, place.y, place.w, place.h};
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  const Scaling scaling = ScalingFor(place);
  // Exact multiples and shrinking draw directly; shrinking uses linear sampling so that rows blend
  // instead of being dropped.
  if (scaling.exact || place.w < platform::kScreenWidth) {
    SDL_SetTextureScaleMode(screen_.get(), place.w < platform::kScreenWidth ? SDL_ScaleModeLinear
                                                                            : SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_.get(), screen_.get(), nullptr, &destination);
  } else {
    // The target texture is made again only when the whole multiple changes.
    if (sharpScale_ != scaling.whole) {
      sharp_.reset(SDL_CreateTexture(
          renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
          platform::kScreenWidth * scaling.whole, platform::kScreenHeight * scaling.whole));
      if (sharp_) SDL_SetTextureScaleMode(sharp_.get(), SDL_ScaleModeLinear);
      sharpScale_ = scaling.whole;
    }
    SDL_SetTextureScaleMode(screen_.get(), SDL_ScaleModeNearest);
    // When the target texture is missing or can't be set as target, this falls back to one
    // nearest-sampled copy.
    if (sharp_ && SDL_SetRenderTarget(renderer_.get(), sharp_.get()) == 0) {
      // A nearest copy up to the whole multiple, then a linear copy to the final size, blends only
      // at pixel edges.
      SDL_RenderCopy(renderer_.get(), screen_.get(), nullptr, nullptr);
      SDL_SetRenderTarget(renderer_.get(), nullptr);
      SDL_RenderCopy(renderer_.get(), sharp_.get(), nullptr, &destination);
    } else {
      SDL_RenderCopy(renderer_.get(), screen_.get(), nullptr, &destination);
    }
  }
  SDL_RenderPresent(renderer_.get());
}

}  // namespace frontend
