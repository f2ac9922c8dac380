#pragma once
// A picture fitted to its region: the 16-colour picture whose stream takes at most the region's
// bytes, with as little loss as the search finds.
//
// The stream codes each plane's bytes (8 pixels of one bit of the colour index) as runs: a
// byte that repeats the one before it is all but free, a new byte costs one, and 65h three.
// The fit takes the screen 8 pixels at a time, in the stream's order, and gives each group one
// of 81 ways: for each plane, all zeros, all ones, or any byte. A way leaves each pixel the
// nearest colour it allows; a plane of zeros or ones after the same costs nothing, any other
// plane a byte. The ways are chosen for the whole screen at once (Viterbi: the least ΔE +
// λ x the bytes, found group by group), and λ is searched, by halving its range, for the
// smallest that fits, which loses the least. The bytes are then counted as the encoder codes
// them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "authoring/colour_space.h"
#include "screen/palette.h"

namespace authoring {

struct FittedPicture {
  std::vector<uint8_t> indices;  // 640x480 colour indices
  size_t streamBytes = 0;        // what its stream takes
  double lambda = 0;             // the weight of a byte that made it fit (0: colour by colour)
};

// On the main screen rows 100..439 are colour 2, the text area, and the budget holds them too.
// The result fits whenever anything can (the smallest stream of a screen is a few hundred
// bytes); if not, it is the smallest found, and streamBytes says it is over.
FittedPicture FitToBudget(const std::vector<Rgb>& screen, const PaletteTable& palette,
                          bool mainScreen, size_t budget);

// The stream's size for these indices, as EncodePicture would make it.
size_t StreamBytes(const std::vector<uint8_t>& indices);

}  // namespace authoring
