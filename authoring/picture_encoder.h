#pragma once
// The inverse of the decoder, for the tools and tests: the four planes to a stream.
// Stretches of four or more equal bytes and every 65h byte become runs (at most 255 bytes
// each), everything else stays literal, and no run crosses a plane's end.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "container/picture_decoder.h"

using PlaneSet = std::array<std::array<uint8_t, kPlaneBytes>, 4>;

std::vector<uint8_t> EncodePicture(const PlaneSet& planes);
// Decodes a stream into plane arrays without a machine (for the tools); returns false when the
// stream is malformed (ends early, or a run passes a plane's end). `consumed` gets the bytes used.
bool DecodeToPlanes(std::span<const uint8_t> stream, PlaneSet& planes,
                    uint32_t* consumed = nullptr);
