/*
 * Gives the palette's colours at full level, as pixels and as a hex list for messages.
 */
#include "authoring/palette_colours.h"

#include <cstdio>

#include "platform/scan_out.h"

namespace authoring {

uint32_t FullLevelPixel(const PaletteTable& palette, int colour) {
  // Each component is faded at level 63, the full level, before it becomes a pixel.
  return platform::ScanOut::ToPixel({FadedComponent(palette[colour][0], 63),
                                     FadedComponent(palette[colour][1], 63),
                                     FadedComponent(palette[colour][2], 63)});
}

std::string HexList(const PaletteTable& palette) {
  std::string list;
  char entry[32];
  for (int colour = 0; colour < static_cast<int>(palette.size()); ++colour) {
    // The mask keeps only RRGGBB, dropping the top byte. The 32-byte entry holds the longest case,
    // ", 15 #RRGGBB".
    std::snprintf(entry, sizeof entry, "%s%d #%06X", colour ? ", " : "", colour,
                  FullLevelPixel(palette, colour) & 0xFFFFFF);
    list += entry;
  }
  return list;
}

}  // namespace authoring
