#pragma once
// Where the pointer acts on both views: pushed against the screen's left or right edge it turns
// the page, and after a turn it is put back inside, clear of the edge.
#include <cstdint>

#include "platform/pc.h"

inline constexpr uint16_t kLeftEdge = 0;
inline constexpr uint16_t kRightEdge = platform::kScreenWidth - 1;
inline constexpr uint16_t kBackX = 50;
inline constexpr uint16_t kForwardX = 590;
