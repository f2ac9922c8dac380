#include "frontends/sdl/sdl_front_end.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "frontends/sdl/key_map.h"
#include "frontends/sdl/presenter_choice.h"
#include "frontends/sdl/screenshot_file.h"
#include "frontends/sdl/window_icon.h"
#include "image/png.h"

namespace frontend {

namespace fs = std::filesystem;

namespace {

constexpr const char* kReader = "zintal reader";
// The window's class, as the desktop entry's StartupWMClass names it.
constexpr const char* kWindowClass = "zintal";

}  // namespace

SdlFrontEnd::SdlFrontEnd() = default;
SdlFrontEnd::~SdlFrontEnd() = default;

void SdlFrontEnd::Open(const WindowOptions& options) {
  title_ = options.title + " \u2014 " + kReader;
  ::setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
  SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_MODE_WARP, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // By default frames go straight into the window's framebuffer, scaled here: without a GPU
  // this costs a fraction of the CPU and memory of a software-rasterised OpenGL context
  // (docs/performance.md). ZINTAL_RENDERER names an SDL render driver to use one instead.
  const char* renderer = std::getenv("ZINTAL_RENDERER");
  if (renderer && std::string_view(renderer) == "framebuffer") renderer = nullptr;
  if (renderer) SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderer);
  if (!renderer || std::string_view(renderer) == "software") {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the X server's shared memory, no GL
  }
  std::string error;
  if (!video_.Start(error)) throw WindowError(error);
  SDL_Rect usable{0, 0, platform::kScreenWidth, platform::kScreenHeight};
  const bool screenKnown = SDL_GetDisplayUsableBounds(0, &usable) == 0;
  // Leave room for the window's frame.
  const int fits = WholeScale(usable.w, usable.h - 64);
  int scale = options.scale > 0 ? options.scale : fits;
  if (screenKnown && scale > fits) {
    std::fprintf(stderr,
                 "zintal-reader: --scale %d makes a %dx%d window, larger than the screen's "
                 "%dx%d; using --scale %d\n",
                 scale, platform::kScreenWidth * scale, platform::kScreenHeight * scale, usable.w,
                 usable.h, fits);
    scale = fits;
  }
  window_.reset(SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 platform::kScreenWidth * scale, platform::kScreenHeight * scale,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) throw WindowError(SDL_GetError());
  SDL_SetWindowMinimumSize(window_.get(), platform::kScreenWidth / 2, platform::kScreenHeight / 2);
  if (options.icon.size() == kIconSize * kIconSize) {
    SdlPtr<SDL_Surface> icon(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(options.icon.data()), kIconSize,
                                           kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_ARGB8888));
    if (icon) SDL_SetWindowIcon(window_.get(), icon.get());
  }
  presenter_ = MakePresenter(window_.get(), renderer, error);
  if (!presenter_) throw WindowError(error);
  SDL_ShowCursor(SDL_DISABLE);
  if (const char* log = std::getenv("ZINTAL_FRAME_LOG")) frameLog_.reset(std::fopen(log, "w"));
  frequency_ = SDL_GetPerformanceFrequency();
  start_ = SDL_GetPerformanceCounter();
  UpdateTitle();
  if (options.fullscreen) ToggleFullscreen();
}

uint64_t SdlFrontEnd::HostTicks() {
  const unsigned __int128 elapsed = SDL_GetPerformanceCounter() - start_;
  return static_cast<uint64_t>(elapsed * platform::kTicksPerSecond / frequency_);
}

void SdlFrontEnd::WaitUntil(uint64_t ticks) {
  if (!shownAny_) {
    // Nothing shown yet, so nothing to keep in step with: the host clock jumps to the machine's
    // and the first frame goes out at once, not at its retrace; every later frame keeps pace.
    const uint64_t now = HostTicks();
    if (ticks > now) {
      const unsigned __int128 behind = ticks - now;
      start_ -= static_cast<uint64_t>((behind * frequency_ + platform::kTicksPerSecond - 1) /
                                      platform::kTicksPerSecond);
    }
    return;
  }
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
    std::fprintf(frameLog_.get(), "%llu %.6f %d\n", static_cast<unsigned long long>(frame),
                 now.tv_sec + now.tv_nsec / 1e9, palette != loggedPalette_);
    std::fflush(frameLog_.get());
    loggedPalette_ = palette;
  }
  EndTitleFlash();
}

uint64_t SdlFrontEnd::WaitForInput(uint64_t now) {
  FollowProgramPointer();
  Present(false);
  SDL_Event event;
  const int timeoutMs = titleFlashUntil_ ? 250 : -1;
  // One event at a time: a key pressed and released at once is still seen down by a poll.
  if (SDL_WaitEventTimeout(&event, timeoutMs)) Handle(event);
  EndTitleFlash();
  return now;
}

void SdlFrontEnd::EndTitleFlash() {
  if (!titleFlashUntil_ || HostTicks() <= titleFlashUntil_) return;
  titleFlashUntil_ = 0;
  UpdateTitle();
}

double SdlFrontEnd::PixelsPerPoint() const {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_.get(), &ww, &wh);
  presenter_->DrawableSize(ow, oh);
  return ww > 0 && ow > 0 ? static_cast<double>(ow) / ww : 1.0;
}

Rect SdlFrontEnd::ScreenPlace() const {
  int w = 0, h = 0;
  presenter_->DrawableSize(w, h);
  return ScreenRect(w, h);
}

bool SdlFrontEnd::Present(bool force) {
  const bool changed = scanOut_.Update(machine_->Screen());
  if (!changed && !force && !exposed_) return false;
  presenter_->Present(scanOut_, exposed_);
  exposed_ = false;
  shownAny_ = true;
  return true;
}

void SdlFrontEnd::ReleaseEverything() {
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
      if (!key.repeat && !capture_.Pinned()) SetCaptured(false);
      return;
    }
    if (key.keysym.scancode == SDL_SCANCODE_F5 && (mods & KMOD_CTRL)) {
      if (!key.repeat) SaveScreenshot();
      return;
    }
  }
  // A repeat may be of a key whose press went to the window (Enter of Alt+Enter, Alt let go
  // first): none reaches the machine. The machine drops a release whose press went to the window.
  if (key.repeat) return;
  const int code = Set1CodeFor(key.keysym.scancode);
  if (code >= 0) machine_->KeyEvent(code, !down);
}

void SdlFrontEnd::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw platform::StopRun{platform::StopReason::kClosed};
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(event.key);
      break;
    case SDL_MOUSEMOTION:
      if (capture_.Captured()) {
        machine_->MouseMotion(event.motion.xrel, event.motion.yrel);
      } else {
        MoveToWindowPoint(event.motion.x, event.motion.y);
      }
      lastPointerX_ = machine_->Screen().PointerX();
      lastPointerY_ = machine_->Screen().PointerY();
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      HandleButton(event.button);
      break;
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

void SdlFrontEnd::HandleButton(const SDL_MouseButtonEvent& button) {
  const bool down = button.type == SDL_MOUSEBUTTONDOWN;
  if (button.button == SDL_BUTTON_MIDDLE && down && capture_.Captured() && !capture_.Pinned()) {
    SetCaptured(false);
    return;
  }
  if (!capture_.Captured() && down && button.button != SDL_BUTTON_MIDDLE) {
    // The reader's pointer already stands under the host pointer, so the capturing click is
    // also the reader's, where it was made.
    MoveToWindowPoint(button.x, button.y);
    SetCaptured(true);
  }
  const int which = button.button == SDL_BUTTON_LEFT    ? 0
                    : button.button == SDL_BUTTON_RIGHT ? 1
                                                        : 2;
  if (capture_.Captured() || !down) machine_->MouseButton(which, down);
}

void SdlFrontEnd::MoveToWindowPoint(int windowX, int windowY) {
  int x = 0, y = 0;
  const double ratio = PixelsPerPoint();
  WindowToScreen(ScreenPlace(), windowX * ratio, windowY * ratio, x, y);
  machine_->MouseMoveTo(x, y);
}

void SdlFrontEnd::SetCaptured(bool captured) {
  if (capture_.Set(captured)) UpdateTitle();
}

void SdlFrontEnd::ToggleFullscreen() {
  const bool fullscreen = !capture_.Pinned();
  SDL_SetWindowFullscreen(window_.get(), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  capture_.Pin(fullscreen);
  UpdateTitle();  // the hint changes even when capture does not
  exposed_ = true;
}

// When the program moves the pointer, an uncaptured host pointer goes with it, so the next host
// motion starts from where the program put it.
void SdlFrontEnd::FollowProgramPointer() {
  const platform::ScreenView& screen = machine_->Screen();
  if (capture_.Captured() || !screen.MousePresent()) return;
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
  Present(false);  // the file shows what the window shows
  std::string problem;
  fs::path path;
  if (const fs::path folder = ScreenshotFolder(problem); !folder.empty()) {
    path = TakeScreenshotName(folder, problem);
  }
  if (!path.empty()) {
    try {
      image::WriteIndexedPng(path, platform::kScreenWidth, platform::kScreenHeight,
                             scanOut_.Indices(), scanOut_.Colours());
    } catch (const files::FileError& e) {
      problem = e.what();
      std::error_code ignored;  // the empty file that held the name, if it is still that
      if (fs::is_regular_file(path, ignored) && fs::file_size(path, ignored) == 0) {
        fs::remove(path, ignored);
      }
    }
  }
  UpdateTitle(problem.empty() ? "saved " + path.string() : problem);
  titleFlashUntil_ = HostTicks() + 2 * platform::kTicksPerSecond;
}

void SdlFrontEnd::UpdateTitle(const std::string& flash) {
  std::string title = title_;
  if (!flash.empty()) {
    title += " - " + flash;
  } else if (capture_.Pinned()) {
    title += " - Alt+Enter: window";
  } else if (capture_.Captured()) {
    title += " - Ctrl+F10 or middle button releases the mouse";
  } else {
    title += " - click to capture the mouse";
  }
  SDL_SetWindowTitle(window_.get(), title.c_str());
}

}  // namespace frontend
