// The floor the window's figures are set against: the least an SDL2 program does to show a
// WIDTHxHEIGHT window the way the reader does (video only, frames written into the window's
// framebuffer, framebuffer acceleration off). It presents one black frame and prints the wall
// time of that present (seconds since the epoch, as the reader's frame log has it); then, with
// `turn`, writes and presents a whole frame every 1/60 s, or else waits on events; it quits
// after SECONDS or when its window is closed.
//
// usage: sdl_floor WIDTH HEIGHT SECONDS [turn]
#include <SDL2/SDL.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double WallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

// Fills the window's framebuffer with one grey level and sends all of it to the display.
bool PresentWhole(SDL_Window* window, uint8_t level) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return false;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  for (int y = 0; y < surface->h; ++y) {
    std::memset(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, level,
                static_cast<size_t>(surface->w) * surface->format->BytesPerPixel);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return SDL_UpdateWindowSurface(window) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: sdl_floor WIDTH HEIGHT SECONDS [turn]\n");
    return 2;
  }
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);
  const double seconds = std::atof(argv[3]);
  const bool turn = argc > 4 && std::strcmp(argv[4], "turn") == 0;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "sdl_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("sdl_floor", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width, height, 0);
  if (!window || !PresentWhole(window, 0)) {
    std::fprintf(stderr, "sdl_floor: %s\n", SDL_GetError());
    return 1;
  }
  std::printf("%.6f\n", WallSeconds());
  std::fflush(stdout);

  const uint64_t frequency = SDL_GetPerformanceFrequency();
  const uint64_t start = SDL_GetPerformanceCounter();
  const uint64_t end = start + static_cast<uint64_t>(seconds * frequency);
  uint64_t frame = 0;
  for (bool running = true; running;) {
    const uint64_t now = SDL_GetPerformanceCounter();
    if (now >= end) break;
    uint64_t until = end;
    if (turn) {
      const uint64_t next = start + (frame + 1) * frequency / 60;
      if (now >= next) {
        PresentWhole(window, static_cast<uint8_t>(++frame & 0x3f));
        continue;
      }
      until = next;
    }
    const int ms = static_cast<int>((until - now) * 1000 / frequency) + 1;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, ms)) {
      do {
        running = running && event.type != SDL_QUIT;
      } while (SDL_PollEvent(&event));
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
