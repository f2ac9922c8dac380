/*
 * Takes the screen from black through the intro picture to the faded-in main screen, loading the
 * text blocks while the intro shows; shutdown fades out and returns to text mode.
 */
#include "app/start_up.h"

#include "container/container.h"
#include "input/mouse.h"
#include "platform/pc.h"
#include "screen/glyphs.h"
#include "screen/palette.h"
#include "screen/vga.h"

namespace {
constexpr int kIntroHoldFrames = 72;
}  // namespace

void StartUp() {
  SetVideoMode(kMode640x480x16);
  // The first 64 DAC entries go black first, so the intro picture can't be seen before its
  // fade-in.
  for (int entry = 0; entry < 64; ++entry) SetDacEntry(static_cast<uint8_t>(entry), 0, 0, 0);
  LoadPicture(kIntroPictureName);
  FadePalette(FadeMode::kIntroIn);
  LoadTextBlocks();
  // The hold of 72 retraces starts only after the text blocks have loaded.
  for (int frame = 0; frame < kIntroHoldFrames; ++frame) WaitRetraceEnd();
  FadePalette(FadeMode::kIntroOut);
  CaptureGlyphs();  // everything is black: the characters passing through the corner don't show
  LoadPicture(kMainPictureName);
  FadePalette(FadeMode::kMainIn);
  mousePresent = ResetMouse();
  if (mousePresent) {
    // The pointer is confined to the screen only when a mouse answered the reset.
    SetMouseRange(0, 0, platform::kScreenWidth - 1, platform::kScreenHeight - 1);
    SetMousePosition(1, 1);
  }
}

void ShutDown() {
  FadePalette(FadeMode::kMainOut);
  ReleaseTextBlocks();
  SetVideoMode(kModeText80x25);
}
