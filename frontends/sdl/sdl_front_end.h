#pragma once
// The window: shows the machine's screen, feeds keys and the mouse into it, and runs its clock
// at 60 frames a second from the host's high-resolution counter. Closing it stops the run.
#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "frontends/sdl/mouse_capture.h"
#include "frontends/sdl/presenter.h"
#include "frontends/sdl/sdl_ptr.h"
#include "frontends/sdl/sdl_video.h"
#include "frontends/sdl/viewport.h"
#include "platform/front_end.h"
#include "platform/machine.h"
#include "platform/scan_out.h"

namespace frontend {

struct WindowOptions {
  std::string title = "zintal01.exe";  // the file name
  bool fullscreen = false;
  int scale = 0;  // the window at this multiple of 640x480; 0: the largest that fits
  std::span<const uint32_t> icon;  // 64x64 0xAARRGGBB pixels, or none
};

// Why no window could be opened: SDL's own words.
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SdlFrontEnd : public platform::FrontEnd {
 public:
  SdlFrontEnd();
  ~SdlFrontEnd() override;
  // Throws WindowError saying why when no window can be opened.
  void Open(const WindowOptions& options = {});
  void Attach(platform::Machine& machine) override { machine_ = &machine; }

  uint64_t HostTicks() override;
  void WaitUntil(uint64_t ticks) override;
  void RetraceStarted(uint64_t frame) override;
  uint64_t WaitForInput(uint64_t now) override;

  // One host event into the window and the machine.
  void Handle(const SDL_Event& event);
  bool Captured() const { return capture_.Captured(); }

 private:
  void HandleKey(const SDL_KeyboardEvent& key);
  void HandleButton(const SDL_MouseButtonEvent& button);
  // An uncaptured host pointer's place (in points) to the machine's pointer.
  void MoveToWindowPoint(int windowX, int windowY);
  void ReleaseEverything();
  void SetCaptured(bool captured);
  void ToggleFullscreen();
  // Returns true when a frame went to the window.
  bool Present(bool force);
  void SaveScreenshot();
  void UpdateTitle(const std::string& flash = {});
  void EndTitleFlash();
  void FollowProgramPointer();
  // Window events come in points, drawing is in pixels: HiDPI windows have more than one.
  double PixelsPerPoint() const;
  Rect ScreenPlace() const;

  // Declared first, so SDL goes last.
  SdlVideo video_;
  SdlPtr<SDL_Window> window_;
  std::unique_ptr<Presenter> presenter_;
  platform::Machine* machine_ = nullptr;
  platform::ScanOut scanOut_{platform::ScanOut::Frame::kRowsOnDemand};
  MouseCapture capture_;
  uint64_t start_ = 0;
  uint64_t frequency_ = 1;
  bool exposed_ = true;
  bool shownAny_ = false;  // until the first present, the host clock catches up with the machine's
  int lastPointerX_ = -1, lastPointerY_ = -1;
  std::string title_;
  uint64_t titleFlashUntil_ = 0;
  // With ZINTAL_FRAME_LOG set: one line per presented retrace (frame, wall-clock seconds,
  // whether the palette changed), for measuring the pacing from outside.
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, FileCloser> frameLog_;
  uint64_t loggedPalette_ = 0;
};

}  // namespace frontend
