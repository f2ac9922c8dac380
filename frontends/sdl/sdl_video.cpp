#include "frontends/sdl/sdl_video.h"

#include <SDL2/SDL.h>

#include <string_view>

namespace frontend {

SdlVideo::~SdlVideo() {
  if (started_) SDL_Quit();
}

namespace {
constexpr const char* kNoDisplay =
    "no display to show it on (start it in a desktop session, or set DISPLAY)";

bool Set(const char* variable) {
  const char* value = SDL_getenv(variable);
  return value && *value;
}
}  // namespace

bool SdlVideo::Start(std::string& error) {
  // Without a display SDL falls back to drivers that show nothing; those only when asked for.
  const bool asked = Set("SDL_VIDEODRIVER");
  if (!asked && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    error = kNoDisplay;
    return false;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  started_ = true;
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if (!asked && (driver == "offscreen" || driver == "dummy")) {
    error = kNoDisplay;
    return false;
  }
  return true;
}

}  // namespace frontend
