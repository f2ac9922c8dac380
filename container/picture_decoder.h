#pragma once
// Picture streams: run-length-coded copies of the four planes, plane 0 first. A token is either
// a literal byte or the escape byte 65h followed by a count and a value (count copies).
#include <cstdint>
#include <span>

#include "platform/pc.h"

inline constexpr uint8_t kRunEscape = 0x65;
using platform::kPlaneBytes;

// Decodes a stream into display memory, plane after plane, leaving the map mask on plane 3.
// A run that would pass a plane's end is cut there; a stream that ends early stops the decoding.
// Returns the number of stream bytes consumed.
uint32_t DecodePicture(std::span<const uint8_t> stream);
