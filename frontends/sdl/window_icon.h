#pragma once
// The desktop icon, as the build draws it: 64x64 0xAARRGGBB pixels.
#include <cstdint>
#include <span>

namespace frontend {

inline constexpr int kIconSize = 64;
std::span<const uint32_t> WindowIcon();

}  // namespace frontend
