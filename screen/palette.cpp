/*
 * Holds the intro and main palettes as percentages and fades them through the DAC, one step per
 * retrace start. FadePalette walks a level between 0 and 63 and writes all 16 colours at each
 * level, mapping each colour index to its DAC entry through kAttributeToDac. FadeTextColour moves
 * only DAC entry 3 along a line between two main-palette colours, and after fading out clears the
 * text area so a new page can be drawn unseen.
 */
#include "screen/palette.h"

#include "platform/pc.h"
#include "screen/furniture.h"
#include "screen/vga.h"

const PaletteTable introPalette = {{{0, 0, 0},
                                    {17, 41, 61},
                                    {20, 45, 64},
                                    {25, 50, 67},
                                    {30, 55, 70},
                                    {34, 59, 73},
                                    {39, 64, 77},
                                    {45, 69, 80},
                                    {52, 75, 84},
                                    {55, 77, 86},
                                    {58, 80, 88},
                                    {61, 81, 91},
                                    {64, 84, 92},
                                    {69, 86, 95},
                                    {72, 89, 97},
                                    {77, 92, 100}}};

const PaletteTable mainPalette = {{{0, 0, 0},
                                   {34, 34, 34},
                                   {0, 28, 27},
                                   {64, 73, 63},
                                   {34, 34, 34},
                                   {41, 78, 58},
                                   {28, 58, 44},
                                   {50, 100, 75},
                                   {34, 34, 34},
                                   {3, 36, 31},
                                   {8, 44, 36},
                                   {13, 50, 41},
                                   {19, 58, 45},
                                   {27, 66, 50},
                                   {36, 72, 56},
                                   {45, 80, 63}}};

namespace {

constexpr uint8_t kTextColour = 3;
// 63 is the highest 6-bit DAC value: 100 percent at level 63 gives (6300 + 50) / 100 = 63.
constexpr uint8_t kFullLevel = 63;
constexpr int kTextFadeStep = 6;

// Example: 50 percent at level 63 gives (3150 + 50) / 100 = 32.
void SetFadedPalette(const PaletteTable& table, uint8_t fadeLevel) {
  for (int colour = 0; colour < 16; ++colour) {
    SetDacEntry(platform::kAttributeToDac[colour], FadedComponent(table[colour][0], fadeLevel),
                FadedComponent(table[colour][1], fadeLevel),
                FadedComponent(table[colour][2], fadeLevel));
  }
}

// Entry 3 between the main screen's colour 2 (level 0) and colour 3 (level 63): the slopes are
// colour 3 minus colour 2, the offsets colour 2's green and blue at full level.
void SetTextColour(int fadeLevel) {
  // Level 0 gives (0, 18, 17) and level 63 gives (40, 46, 40), the values FadedComponent gives
  // colours 2 and 3 at full level.
  SetDacEntry(kTextColour, static_cast<uint8_t>((64 * fadeLevel + 50) / 100),
              static_cast<uint8_t>((45 * fadeLevel + 1814) / 100),
              static_cast<uint8_t>((36 * fadeLevel + 1751) / 100));
}

}  // namespace

void FadePalette(FadeMode mode) {
  if (mode < FadeMode::kIntroIn || mode > FadeMode::kMainOut) return;
  const bool intro = mode == FadeMode::kIntroIn || mode == FadeMode::kIntroOut;
  const PaletteTable& table = intro ? introPalette : mainPalette;
  const bool fadeIn = mode == FadeMode::kIntroIn || mode == FadeMode::kMainIn;
  // The level is written before the end test, so both 0 and 63 are shown.
  uint8_t fadeLevel = fadeIn ? 0 : kFullLevel;
  while (true) {
    WaitRetraceStart();
    SetFadedPalette(table, fadeLevel);
    if (fadeIn) {
      if (fadeLevel == kFullLevel) break;
      ++fadeLevel;
    } else {
      if (fadeLevel == 0) break;
      --fadeLevel;
    }
  }
}

void FadeTextColour(TextFade direction) {
  if (direction == TextFade::kOut) {
    // Signed, so the step below zero shows as negative and ends the loop.
    int8_t fadeLevel = kFullLevel;
    while (true) {
      WaitRetraceStart();
      SetTextColour(fadeLevel);
      fadeLevel = static_cast<int8_t>(fadeLevel - kTextFadeStep);
      if (fadeLevel < 0) break;
    }
    ClearTextArea();
  } else if (direction == TextFade::kIn) {
    int8_t fadeLevel = 0;
    while (true) {
      WaitRetraceStart();
      SetTextColour(fadeLevel);
      fadeLevel = static_cast<int8_t>(fadeLevel + kTextFadeStep);
      if (fadeLevel > kFullLevel) break;
    }
  }
}
