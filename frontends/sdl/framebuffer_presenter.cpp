#include "frontends/sdl/framebuffer_presenter.h"

#include <algorithm>
#include <bit>

#include "frontends/sdl/viewport.h"

namespace frontend {

namespace {

// Black around the screen's place; the place itself is drawn whole after an exposure.
void FillMargins(SDL_Surface* surface, const Rect& place) {
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  const int below = place.y + place.h, right = place.x + place.w;
  const SDL_Rect margins[] = {{0, 0, surface->w, place.y},
                              {0, below, surface->w, surface->h - below},
                              {0, place.y, place.x, place.h},
                              {right, place.y, surface->w - right, place.h}};
  for (const SDL_Rect& margin : margins) {
    if (margin.w > 0 && margin.h > 0) SDL_FillRect(surface, &margin, black);
  }
}

}  // namespace

void FramebufferPresenter::DrawableSize(int& width, int& height) const {
  SDL_GetWindowSizeInPixels(window_, &width, &height);
}

void FramebufferPresenter::Present(const platform::ScanOut& frame, bool exposed) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  const Rect place = ScreenRect(surface->w, surface->h);
  const Scaling scaling = ScalingFor(place);
  if (exposed) FillMargins(surface, place);
  const bool direct = scaling.exact && surface->format->BytesPerPixel == 4 &&
                      (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                       surface->format->format == SDL_PIXELFORMAT_ARGB8888);
  if (direct) {
    PresentWhole(frame, exposed, surface, place, scaling.whole);
    return;
  }
  if (!sharp_ || sharp_->w != platform::kScreenWidth * scaling.whole) {
    sharp_.reset(SDL_CreateRGBSurfaceWithFormat(0, platform::kScreenWidth * scaling.whole,
                                                platform::kScreenHeight * scaling.whole, 32,
                                                SDL_PIXELFORMAT_ARGB8888));
  }
  if (!sharp_) return;
  const int pitch = sharp_->pitch / 4;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    frame.MakeRow(y, row_);
    ScaleRow(
        row_, scaling.whole,
        static_cast<uint32_t*>(sharp_->pixels) + static_cast<size_t>(y) * scaling.whole * pitch,
        pitch);
  }
  SDL_Rect destination{place.x, place.y, place.w, place.h};
  if (SDL_SoftStretchLinear(sharp_.get(), nullptr, surface, &destination) != 0) {
    SDL_BlitScaled(sharp_.get(), nullptr, surface, &destination);
  }
  if (exposed) {
    SDL_UpdateWindowSurface(window_);
  } else {
    const SDL_Rect changed{place.x, place.y, place.w, place.h};
    SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
  }
}

namespace {

// Widens [first, end) to take in the groups set in `groups`.
void TakeInGroups(platform::RowGroups groups, int& first, int& end) {
  for (int word = 0; word < platform::kRowGroupWords; ++word) {
    if (groups[word] == 0) continue;
    first = std::min(first, word * 16 + std::countr_zero(groups[word]));
    end = std::max(end, word * 16 + 16 - std::countl_zero(groups[word]));
  }
}

}  // namespace

// Whole pixels, written straight into the framebuffer: only the groups of eight pixels that
// changed (a text fade's rows hold its colour in about a third of theirs), each row made from the
// scan-out's pair bytes into one row of pixels and scaled from there; to the X server go the
// changed rows, from their first changed group to their last.
void FramebufferPresenter::PresentWhole(const platform::ScanOut& frame, bool exposed,
                                        SDL_Surface* surface, const Rect& place, int scale) {
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  const int pitch = surface->pitch / 4;
  auto* out =
      static_cast<uint32_t*>(surface->pixels) + static_cast<size_t>(place.y) * pitch + place.x;
  spans_.clear();
  frame.ForEachChangedSpan(exposed, [&](int first, int end) {
    int left = exposed ? 0 : platform::kRowGroups, right = exposed ? platform::kRowGroups : 0;
    for (int row = first; row < end; ++row) {
      uint32_t* to = out + static_cast<size_t>(row) * scale * pitch;
      if (exposed) {
        frame.MakeRow(row, row_);
        ScaleRow(row_, scale, to, pitch);
      } else {
        const platform::RowGroups groups = frame.ChangedGroups(row);
        frame.MakeRow(row, row_, groups);
        ScaleGroups(row_, scale, groups, to, pitch);
        TakeInGroups(groups, left, right);
      }
    }
    const int groupWidth = platform::kGroupPixels * scale;
    spans_.push_back({place.x + left * groupWidth, place.y + first * scale,
                      (right - left) * groupWidth, (end - first) * scale});
  });
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (exposed) {
    SDL_UpdateWindowSurface(window_);
  } else if (!spans_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, spans_.data(), static_cast<int>(spans_.size()));
  }
}

}  // namespace frontend
