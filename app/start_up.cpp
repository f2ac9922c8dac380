#include "app/start_up.h"

#include "container/container.h"
#include "input/mouse.h"
#include "screen/glyphs.h"
#include "screen/palette.h"
#include "screen/vga.h"

namespace {
constexpr int kIntroHoldFrames = 72;
constexpr uint8_t kIntroIn = 1, kMainIn = 2, kIntroOut = 3, kMainOut = 4;
}  // namespace

void StartUp() {
  SetVideoMode(kMode640x480x16);
  for (int entry = 0; entry < 64; ++entry) SetDacEntry(static_cast<uint8_t>(entry), 0, 0, 0);
  LoadPicture(kIntroPictureName);
  FadePalette(kIntroIn);
  LoadTextBlocks();
  for (int frame = 0; frame < kIntroHoldFrames; ++frame) WaitRetraceEnd();
  FadePalette(kIntroOut);
  CaptureGlyphs();  // everything is black: the characters passing through the corner don't show
  LoadPicture(kMainPictureName);
  FadePalette(kMainIn);
  mousePresent = ResetMouse();
  if (mousePresent) {
    SetMouseRange(0, 0, 639, 479);
    SetMousePosition(1, 1);
  }
}

void ShutDown() {
  FadePalette(kMainOut);
  ReleaseTextBlocks();
  SetVideoMode(kModeText80x25);
}
