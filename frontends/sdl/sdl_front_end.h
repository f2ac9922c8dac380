#pragma once
// The window: shows the machine's screen, feeds keys and the mouse into it, and runs its clock
// at 60 frames a second from the host's high-resolution counter.
#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "frontends/sdl/viewport.h"
#include "platform/front_end.h"
#include "platform/machine.h"
#include "platform/scan_out.h"

namespace frontend {

struct SdlDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
template <typename T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

class SdlFrontEnd : public platform::FrontEnd {
 public:
  SdlFrontEnd();
  ~SdlFrontEnd() override;
  // False with a message when no window can be opened.
  bool Open(std::string& error);
  void Attach(platform::Machine& machine) { machine_ = &machine; }

  uint64_t HostTicks() override;
  void WaitUntil(uint64_t ticks) override;
  void RetraceStarted(uint64_t frame) override;
  uint64_t WaitForInput(uint64_t now) override;

  // One host event into the window and the machine.
  void Handle(const SDL_Event& event);
  bool Captured() const { return captured_; }

 private:
  void HandleKey(const SDL_KeyboardEvent& key);
  void ReleaseEverything();
  void SetCaptured(bool captured);
  void ToggleFullscreen();
  // Returns true when a frame went to the window.
  bool Present(bool force);
  void SaveScreenshot();
  void UpdateTitle(const std::string& flash = {});
  void FollowProgramPointer();
  void PresentWithRenderer();
  void PresentToSurface();
  // The window's size in pixels (more than its size in points on a HiDPI display).
  void DrawableSize(int& width, int& height) const;
  // Window events come in points, drawing is in pixels: HiDPI windows have more than one.
  double PixelsPerPoint() const;
  Rect ScreenPlace() const;

  platform::Machine* machine_ = nullptr;
  SdlPtr<SDL_Window> window_;
  SdlPtr<SDL_Renderer> renderer_;
  SdlPtr<SDL_Texture> screen_;
  SdlPtr<SDL_Texture> sharp_;  // the screen at a whole multiple, for the final smooth pass
  int sharpScale_ = 0;
  // Without a renderer: frames go straight into the window's framebuffer.
  struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  };
  std::unique_ptr<SDL_Surface, SurfaceDeleter> sharpSurface_;
  platform::ScanOut scanOut_;
  uint64_t start_ = 0;
  uint64_t frequency_ = 1;
  bool captured_ = false;
  bool fullscreen_ = false;
  bool exposed_ = true;
  std::set<int> heldKeys_;
  int lastPointerX_ = -1, lastPointerY_ = -1;
  uint64_t titleFlashUntil_ = 0;
  // With ZINTAL_FRAME_LOG set: one line per presented retrace (frame, wall-clock seconds,
  // whether the palette changed), for measuring the pacing from outside.
  std::FILE* frameLog_ = nullptr;
  uint64_t loggedPalette_ = 0;
};

}  // namespace frontend
