#include "frontends/sdl/sdl_video.h"

#include <SDL2/SDL.h>

namespace frontend {

SdlVideo::~SdlVideo() {
  if (started_) SDL_Quit();
}

bool SdlVideo::Start(std::string& error) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  started_ = true;
  return true;
}

}  // namespace frontend
