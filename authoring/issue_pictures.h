#pragma once
// An issue's two pictures as PNG files (indexed by colour index, or RGB near the palette's
// colours at full level) and as the planes the streams code.
#include <filesystem>
#include <vector>

#include "authoring/palette_colours.h"  // the colours pictures are matched to
#include "authoring/picture_encoder.h"
#include "screen/palette.h"

namespace authoring {

// Throws files::FileError naming the file, the first wrong pixel and how many there are.
PlaneSet PlanesFromPng(const std::filesystem::path& path, const PaletteTable& palette,
                       bool mainScreen);
// The colour index of every pixel, row by row.
std::vector<uint8_t> PictureIndices(const PlaneSet& planes);
void WritePicturePng(const std::filesystem::path& path, const PlaneSet& planes,
                     const PaletteTable& palette);

}  // namespace authoring
