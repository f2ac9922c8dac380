/*
 * Hands out the build's icon table; the static_assert rejects a table that is not 64x64 pixels.
 */
#include "frontends/sdl/window_icon.h"

namespace frontend {

namespace {
constexpr uint32_t kIconPixels[] = {
#include "icon_pixels.inc"
};
static_assert(std::size(kIconPixels) == kIconSize * kIconSize);
}  // namespace

std::span<const uint32_t> WindowIcon() {
  return kIconPixels;
}

}  // namespace frontend
