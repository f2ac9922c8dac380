#include "frontends/sdl/sdl_front_end.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "image/png.h"
#include "frontends/sdl/key_map.h"
#include "platform/run_time.h"

namespace frontend {

namespace {

constexpr const char* kTitle = "zintal01";
constexpr int kWidth = 640, kHeight = 480;

}  // namespace

SdlFrontEnd::SdlFrontEnd() = default;

SdlFrontEnd::~SdlFrontEnd() {
  if (frameLog_) std::fclose(frameLog_);
  sharpSurface_.reset();
  sharp_.reset();
  screen_.reset();
  renderer_.reset();
  window_.reset();
  SDL_Quit();
}

bool SdlFrontEnd::Open(std::string& error) {
  SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_MODE_WARP, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // By default frames go straight into the window's framebuffer, scaled here: without a GPU
  // this costs a fraction of the CPU and memory of a software-rasterised OpenGL context
  // (docs/performance.md). ZINTAL_RENDERER names an SDL render driver to use one instead.
  const char* renderer = std::getenv("ZINTAL_RENDERER");
  const bool useRenderer = renderer && std::string_view(renderer) != "framebuffer";
  if (useRenderer) SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderer);
  if (!useRenderer || std::string_view(renderer) == "software") {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the X server's shared memory, no GL
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_Rect usable{0, 0, kWidth, kHeight};
  SDL_GetDisplayUsableBounds(0, &usable);
  // Leave room for the window's frame.
  const int scale = WholeScale(usable.w, usable.h - 64);
  window_.reset(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 kWidth * scale, kHeight * scale,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_.get(), kWidth / 2, kHeight / 2);
  if (useRenderer) {
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_TARGETTEXTURE));
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (!renderer_) {
      error = SDL_GetError();
      return false;
    }
    screen_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight));
    if (!screen_) {
      error = SDL_GetError();
      return false;
    }
    SDL_SetTextureScaleMode(screen_.get(), SDL_ScaleModeNearest);
  } else if (!SDL_GetWindowSurface(window_.get())) {
    error = SDL_GetError();
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);
  if (const char* log = std::getenv("ZINTAL_FRAME_LOG")) frameLog_ = std::fopen(log, "w");
  frequency_ = SDL_GetPerformanceFrequency();
  start_ = SDL_GetPerformanceCounter();
  UpdateTitle();
  return true;
}

uint64_t SdlFrontEnd::HostTicks() {
  const unsigned __int128 elapsed = SDL_GetPerformanceCounter() - start_;
  return static_cast<uint64_t>(elapsed * platform::kTicksPerSecond / frequency_);
}

void SdlFrontEnd::WaitUntil(uint64_t ticks) {
  while (true) {
    const uint64_t now = HostTicks();
    if (now >= ticks) break;
    const uint64_t ms =
        ((ticks - now) * 1000 + platform::kTicksPerSecond - 1) / platform::kTicksPerSecond;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::max<uint64_t>(ms, 1)))) {
      Handle(event);
      while (SDL_PollEvent(&event)) Handle(event);
    }
  }
}

void SdlFrontEnd::RetraceStarted(uint64_t frame) {
  // Behind the host clock (a slow present before): skip this present, keep emulated time.
  const uint64_t retrace = frame * platform::kTicksPerFrame + platform::kRetraceStart;
  if (HostTicks() < retrace + platform::kTicksPerFrame && Present(false) && frameLog_) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const uint64_t palette = machine_->Screen().Versions().palette;
    std::fprintf(frameLog_, "%llu %.6f %d\n", static_cast<unsigned long long>(frame),
                 now.tv_sec + now.tv_nsec / 1e9, palette != loggedPalette_);
    std::fflush(frameLog_);
    loggedPalette_ = palette;
  }
  if (titleFlashUntil_ && HostTicks() > titleFlashUntil_) {
    titleFlashUntil_ = 0;
    UpdateTitle();
  }
}

uint64_t SdlFrontEnd::WaitForInput(uint64_t now) {
  FollowProgramPointer();
  Present(false);
  SDL_Event event;
  const int timeoutMs = titleFlashUntil_ ? 250 : -1;
  // One event at a time: a key pressed and released at once is still seen down by a poll.
  if (SDL_WaitEventTimeout(&event, timeoutMs)) Handle(event);
  if (titleFlashUntil_ && HostTicks() > titleFlashUntil_) {
    titleFlashUntil_ = 0;
    UpdateTitle();
  }
  return now;
}

void SdlFrontEnd::DrawableSize(int& width, int& height) const {
  if (renderer_) {
    SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
  } else {
    SDL_GetWindowSizeInPixels(window_.get(), &width, &height);
  }
}

double SdlFrontEnd::PixelsPerPoint() const {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_.get(), &ww, &wh);
  DrawableSize(ow, oh);
  return ww > 0 && ow > 0 ? static_cast<double>(ow) / ww : 1.0;
}

Rect SdlFrontEnd::ScreenPlace() const {
  int w = 0, h = 0;
  DrawableSize(w, h);
  return ScreenRect(w, h);
}

bool SdlFrontEnd::Present(bool force) {
  const bool changed = scanOut_.Update(machine_->Screen());
  if (!changed && !force && !exposed_) return false;
  if (renderer_) {
    PresentWithRenderer();
  } else {
    PresentToSurface();
  }
  exposed_ = false;
  return true;
}

void SdlFrontEnd::PresentToSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (!surface) return;
  const Rect place = ScreenRect(surface->w, surface->h);
  const int scale = std::max(1, std::min(place.w / kWidth, place.h / kHeight));
  const bool whole = place.w == kWidth * scale && place.h == kHeight * scale;
  const bool direct = whole && surface->format->BytesPerPixel == 4 &&
                      (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                       surface->format->format == SDL_PIXELFORMAT_ARGB8888);
  if (exposed_) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  const SDL_Rect destination{place.x, place.y, place.w, place.h};
  if (direct) {
    // Whole pixels, written straight into the framebuffer: only the rows that changed, and
    // only those go to the X server.
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    auto* out = static_cast<uint32_t*>(surface->pixels) +
                static_cast<size_t>(place.y) * (surface->pitch / 4) + place.x;
    const auto& changed = scanOut_.ChangedRows();
    std::vector<SDL_Rect> spans;
    for (int y = 0; y < kHeight;) {
      if (!changed[y] && !exposed_) {
        ++y;
        continue;
      }
      int end = y;
      while (end < kHeight && (changed[end] || exposed_)) ++end;
      ScaleWhole(scanOut_.Pixels().data(), scale, out, surface->pitch / 4, y, end - y);
      spans.push_back({place.x, place.y + y * scale, place.w, (end - y) * scale});
      y = end;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (exposed_) {
      SDL_UpdateWindowSurface(window_.get());
    } else if (!spans.empty()) {
      SDL_UpdateWindowSurfaceRects(window_.get(), spans.data(), static_cast<int>(spans.size()));
    }
    return;
  } else {
    // Sharp scaling: whole pixels to the largest multiple, then a smooth pass for the rest.
    const int sharp = place.w < kWidth ? 1 : scale;
    if (!sharpSurface_ || sharpSurface_->w != kWidth * sharp) {
      sharpSurface_.reset(SDL_CreateRGBSurfaceWithFormat(0, kWidth * sharp, kHeight * sharp, 32,
                                                         SDL_PIXELFORMAT_ARGB8888));
    }
    if (!sharpSurface_) return;
    ScaleWhole(scanOut_.Pixels().data(), sharp, static_cast<uint32_t*>(sharpSurface_->pixels),
               sharpSurface_->pitch / 4);
    SDL_Rect target = destination;
    if (SDL_SoftStretchLinear(sharpSurface_.get(), nullptr, surface, &target) != 0) {
      SDL_BlitScaled(sharpSurface_.get(), nullptr, surface, &target);
    }
  }
  if (exposed_) {
    SDL_UpdateWindowSurface(window_.get());
  } else {
    SDL_UpdateWindowSurfaceRects(window_.get(), &destination, 1);
  }
}

void SdlFrontEnd::PresentWithRenderer() {
  SDL_UpdateTexture(screen_.get(), nullptr, scanOut_.Pixels().data(), kWidth * 4);
  const Rect place = ScreenPlace();
  const SDL_Rect destination{place.x, place.y, place.w, place.h};
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  const int scale = std::max(1, std::min(place.w / kWidth, place.h / kHeight));
  if (place.w == kWidth * scale || place.w < kWidth) {
    SDL_SetTextureScaleMode(screen_.get(),
                            place.w < kWidth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_.get(), screen_.get(), nullptr, &destination);
  } else {
    // Sharp scaling: whole pixels to the largest multiple, then a smooth pass for the rest.
    if (sharpScale_ != scale) {
      sharp_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_TARGET, kWidth * scale, kHeight * scale));
      if (sharp_) SDL_SetTextureScaleMode(sharp_.get(), SDL_ScaleModeLinear);
      sharpScale_ = scale;
    }
    SDL_SetTextureScaleMode(screen_.get(), SDL_ScaleModeNearest);
    if (sharp_ && SDL_SetRenderTarget(renderer_.get(), sharp_.get()) == 0) {
      SDL_RenderCopy(renderer_.get(), screen_.get(), nullptr, nullptr);
      SDL_SetRenderTarget(renderer_.get(), nullptr);
      SDL_RenderCopy(renderer_.get(), sharp_.get(), nullptr, &destination);
    } else {
      SDL_RenderCopy(renderer_.get(), screen_.get(), nullptr, &destination);
    }
  }
  SDL_RenderPresent(renderer_.get());
}

void SdlFrontEnd::ReleaseEverything() {
  heldKeys_.clear();
  machine_->FocusLost();
  SetCaptured(false);
}

void SdlFrontEnd::HandleKey(const SDL_KeyboardEvent& key) {
  const bool down = key.type == SDL_KEYDOWN;
  const SDL_Keymod mods = SDL_GetModState();
  if (down) {
    // The window's own keys never reach the machine.
    if (key.keysym.scancode == SDL_SCANCODE_RETURN && (mods & KMOD_ALT)) {
      if (!key.repeat) ToggleFullscreen();
      return;
    }
    if (key.keysym.scancode == SDL_SCANCODE_F10 && (mods & KMOD_CTRL)) {
      if (!key.repeat && !fullscreen_) SetCaptured(false);
      return;
    }
    if (key.keysym.scancode == SDL_SCANCODE_F5 && (mods & KMOD_CTRL)) {
      if (!key.repeat) SaveScreenshot();
      return;
    }
  }
  if (key.repeat) return;  // the port keeps the make code while a key is down
  const int code = Set1CodeFor(key.keysym.scancode);
  if (code < 0) return;
  if (down) {
    heldKeys_.insert(code);
  } else {
    if (!heldKeys_.erase(code)) return;  // its press went to the window, not the machine
  }
  machine_->KeyEvent(code, !down);
}

void SdlFrontEnd::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw platform::ProgramEnd{0};
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(event.key);
      break;
    case SDL_MOUSEMOTION:
      if (captured_) {
        machine_->MouseMotion(event.motion.xrel, event.motion.yrel);
      } else {
        int x = 0, y = 0;
        const double ratio = PixelsPerPoint();
        WindowToScreen(ScreenPlace(), event.motion.x * ratio, event.motion.y * ratio, x, y);
        machine_->MouseMoveTo(x, y);
      }
      lastPointerX_ = machine_->Screen().PointerX();
      lastPointerY_ = machine_->Screen().PointerY();
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (event.button.button == SDL_BUTTON_MIDDLE && down && captured_ && !fullscreen_) {
        SetCaptured(false);
        break;
      }
      if (!captured_ && down && event.button.button != SDL_BUTTON_MIDDLE) {
        SetCaptured(true);  // the capturing click is the window's, not the reader's
        break;
      }
      const int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                         : event.button.button == SDL_BUTTON_RIGHT ? 1
                                                                   : 2;
      if (captured_ || !down) machine_->MouseButton(button, down);
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        ReleaseEverything();
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        exposed_ = true;
        Present(true);
      }
      break;
    default:
      break;
  }
}

void SdlFrontEnd::SetCaptured(bool captured) {
  if (fullscreen_) captured = true;
  if (captured == captured_) return;
  captured_ = captured;
  SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
  UpdateTitle();
}

void SdlFrontEnd::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_.get(), fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (fullscreen_) {
    SetCaptured(true);
  } else {
    SetCaptured(false);
  }
  exposed_ = true;
}

// When the program moves the pointer, an uncaptured host pointer goes with it, so the next host
// motion starts from where the program put it.
void SdlFrontEnd::FollowProgramPointer() {
  const platform::ScreenView& screen = machine_->Screen();
  if (captured_ || !screen.MousePresent()) return;
  const int x = screen.PointerX(), y = screen.PointerY();
  if (x == lastPointerX_ && y == lastPointerY_) return;
  if (!(SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_MOUSE_FOCUS)) return;
  double wx = 0, wy = 0;
  ScreenToWindow(ScreenPlace(), x, y, wx, wy);
  const double ratio = PixelsPerPoint();
  SDL_WarpMouseInWindow(window_.get(), static_cast<int>(wx / ratio), static_cast<int>(wy / ratio));
  lastPointerX_ = x;
  lastPointerY_ = y;
}

void SdlFrontEnd::SaveScreenshot() {
  scanOut_.Update(machine_->Screen());
  std::string name;
  for (int n = 1;; ++n) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "zintal%03d.png", n);
    if (!std::filesystem::exists(buffer)) {
      name = buffer;
      break;
    }
  }
  const std::string problem =
      image::WriteIndexedPng(name, kWidth, kHeight, scanOut_.Indices(), scanOut_.Colours());
  UpdateTitle(problem.empty() ? "saved " + name : problem);
  titleFlashUntil_ = HostTicks() + 2 * platform::kTicksPerSecond;
}

void SdlFrontEnd::UpdateTitle(const std::string& flash) {
  std::string title = kTitle;
  if (!flash.empty()) {
    title += " - " + flash;
  } else if (fullscreen_) {
    title += " - Alt+Enter: window";
  } else if (captured_) {
    title += " - Ctrl+F10 or middle button releases the mouse";
  } else {
    title += " - click to capture the mouse";
  }
  SDL_SetWindowTitle(window_.get(), title.c_str());
}

}  // namespace frontend
