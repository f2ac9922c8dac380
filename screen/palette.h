#pragma once
// The two pictures' palettes and the fades that bring them up and down, one step per retrace.
#include <array>
#include <cstdint>

// 16 colours in colour-index order: red, green, blue as percentages of full intensity.
using PaletteTable = std::array<std::array<uint8_t, 3>, 16>;

extern const PaletteTable introPalette;
extern const PaletteTable mainPalette;

// A component at a fade level 0..63: percentage x level / 100, halves rounded up.
constexpr uint8_t FadedComponent(uint8_t percentage, uint8_t fadeLevel) {
  return static_cast<uint8_t>((fadeLevel * percentage + 50) / 100);
}

// The four palette fades, 64 frames each; any other value does nothing.
enum class FadeMode : uint8_t { kIntroIn = 1, kMainIn = 2, kIntroOut = 3, kMainOut = 4 };
void FadePalette(FadeMode mode);

// The text colour's fades, 11 frames each; any other value does nothing.
enum class TextFade : uint8_t {
  kOut = 0,  // then the text area is cleared
  kIn = 1,
};
void FadeTextColour(TextFade direction);
