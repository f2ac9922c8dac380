#pragma once
// An issue's palettes as files for paint programs: a GIMP palette (.gpl, which GIMP, Inkscape,
// Krita and others load) and a PNG of 16 swatches.
#include <filesystem>
#include <string>

#include "screen/palette.h"

namespace authoring {

// "GIMP Palette" text: the 16 colours at full level in index order, each named by its index.
std::string GimpPalette(const PaletteTable& palette, const std::string& name);
// A 16 x 1 row of 32-pixel swatches, indexed in the palette's order.
void WriteSwatchPng(const std::filesystem::path& path, const PaletteTable& palette);

}  // namespace authoring
