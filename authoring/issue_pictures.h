#pragma once
// An issue's two pictures as PNG files (indexed by colour index, or RGB near the palette's
// colours at full level) and as the planes the streams code.
#include <filesystem>

#include "authoring/picture_encoder.h"
#include "screen/palette.h"

namespace authoring {

// Throws ToolError naming the file, the first wrong pixel and how many there are.
PlaneSet PlanesFromPng(const std::filesystem::path& path, const PaletteTable& palette,
                       bool mainScreen);
void WritePicturePng(const std::filesystem::path& path, const PlaneSet& planes,
                     const PaletteTable& palette);
// The palette's colour at full level, as 0xAARRGGBB.
uint32_t FullLevelPixel(const PaletteTable& palette, int colour);

}  // namespace authoring
