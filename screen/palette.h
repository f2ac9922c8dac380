#pragma once
// The two pictures' palettes and the fades that bring them up and down, one step per retrace.
#include <array>
#include <cstdint>

// 16 colours in colour-index order: red, green, blue as percentages of full intensity.
using PaletteTable = std::array<std::array<uint8_t, 3>, 16>;

extern const PaletteTable introPalette;
extern const PaletteTable mainPalette;

// Colour index to DAC entry, as the 16-colour mode maps them.
inline constexpr std::array<uint8_t, 16> kColourDacEntry = {0,  1,  2,  3,  4,  5,  20, 7,
                                                            56, 57, 58, 59, 60, 61, 62, 63};

// A component at a fade level 0..63: percentage x level / 100, halves rounded up.
constexpr uint8_t FadedComponent(uint8_t percentage, uint8_t fadeLevel) {
  return static_cast<uint8_t>((fadeLevel * percentage + 50) / 100);
}

// 1: intro in, 2: main screen in, 3: intro out, 4: main screen out. 64 frames.
void FadePalette(uint8_t mode);
// 0: text colour out, then the text area cleared; 1: text colour in. 11 frames.
void FadeTextColour(uint8_t direction);
