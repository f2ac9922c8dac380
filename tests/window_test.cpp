// The window's pieces that need no display: positions, keys, capture, focus, pacing. SDL runs on
// its dummy video driver here.
#include <gtest/gtest.h>

#include <cstdlib>

#include "frontends/sdl/key_map.h"
#include "frontends/sdl/sdl_front_end.h"
#include "frontends/sdl/viewport.h"
#include "platform/machine.h"
#include "platform/machine_internals.h"
#include "platform/run.h"
#include "screen/palette.h"

namespace {

using frontend::Rect;

// For 1000×600, height limits the 4:3 rectangle to 800×600, centred at x = (1000 − 800) / 2 = 100.
// WindowToScreen then maps any window point to a screen pixel, flooring and clamping to 0..639 and
// 0..479.
TEST(Viewport, WindowPositionsFloorAndClampToTheScreen) {
  struct Case {
    int width, height;
    Rect place;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},     {1280, 960, {0, 0, 1280, 960}},
      {1000, 600, {100, 0, 800, 600}},  {400, 300, {0, 0, 400, 300}},
      {2560, 1920, {0, 0, 2560, 1920}},  // a HiDPI window of 1280x960 points
  };
  for (const Case& c : cases) {
    const Rect place = frontend::ScreenRect(c.width, c.height);
    EXPECT_EQ(place.x, c.place.x);
    EXPECT_EQ(place.y, c.place.y);
    EXPECT_EQ(place.w, c.place.w);
    EXPECT_EQ(place.h, c.place.h);
    int x = 0, y = 0;
    frontend::WindowToScreen(place, place.x, place.y, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Just inside the far corner, 1279.999 in a 1280-wide place is 639.9995 screen pixels, which
    // floors to 639 rather than rounding to 640.
    frontend::WindowToScreen(place, place.x + place.w - 0.001, place.y + place.h - 0.001, x, y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 479);
    // Points past the window's own size clamp to the last pixel instead of leaving the screen.
    frontend::WindowToScreen(place, c.width + 50.0, c.height + 50.0, x, y);
    EXPECT_EQ(x, 639) << "never 640";
    EXPECT_EQ(y, 479) << "never 480";
    // For negative points, only x is checked.
    frontend::WindowToScreen(place, -20, -20, x, y);
    EXPECT_EQ(x, 0);
  }
  // Both results fit the smaller of width/640 and height/480, floored but never below 1. For
  // 1920×1016, that is min(3, 2.1) → 2; for 600×400, both ratios are below 1, giving 1.
  EXPECT_EQ(frontend::WholeScale(1920, 1016), 2);
  EXPECT_EQ(frontend::WholeScale(600, 400), 1);
}

// whole is the largest multiple of 640×480 that fits the place, at least 1. exact holds when the
// place is exactly that multiple. Otherwise a smooth pass covers the remainder, as with 1280×960
// inside 1333×1000.
TEST(Viewport, SharpScalingGoesToTheLargestWholeMultiple) {
  struct Case {
    Rect place;
    int whole;
    bool exact;
  };
  const Case cases[] = {
      {{0, 0, 1280, 960}, 2, true},
      {{0, 0, 1333, 1000}, 2, false},  // 2x, then a smooth pass for the rest
      {{0, 0, 400, 300}, 1, false},    // smaller than the screen: one smooth pass down
      {{0, 0, 640, 480}, 1, true},
  };
  for (const Case& c : cases) {
    const frontend::Scaling scaling = frontend::ScalingFor(c.place);
    EXPECT_EQ(scaling.whole, c.whole) << c.place.w;
    EXPECT_EQ(scaling.exact, c.exact) << c.place.w;
  }
}

// Extended keys carry the E0 prefix in the high byte. Keypad digits without it share the arrows'
// low bytes. A host key with no code gives −1.
TEST(KeyMap, SetOneCodes) {
  struct Case {
    SDL_Scancode host;
    int code;
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x01},     {SDL_SCANCODE_RETURN, 0x1C},
      {SDL_SCANCODE_A, 0x1E},          {SDL_SCANCODE_1, 0x02},
      {SDL_SCANCODE_0, 0x0B},          {SDL_SCANCODE_F10, 0x44},
      {SDL_SCANCODE_UP, 0xE048},       {SDL_SCANCODE_DOWN, 0xE050},
      {SDL_SCANCODE_LEFT, 0xE04B},     {SDL_SCANCODE_RIGHT, 0xE04D},
      {SDL_SCANCODE_INSERT, 0xE052},   {SDL_SCANCODE_DELETE, 0xE053},
      {SDL_SCANCODE_HOME, 0xE047},     {SDL_SCANCODE_END, 0xE04F},
      {SDL_SCANCODE_PAGEUP, 0xE049},   {SDL_SCANCODE_PAGEDOWN, 0xE051},
      {SDL_SCANCODE_KP_ENTER, 0xE01C}, {SDL_SCANCODE_KP_DIVIDE, 0xE035},
      {SDL_SCANCODE_RCTRL, 0xE01D},    {SDL_SCANCODE_RALT, 0xE038},
      {SDL_SCANCODE_KP_8, 0x48},       {SDL_SCANCODE_KP_2, 0x50},
      {SDL_SCANCODE_KP_4, 0x4B},       {SDL_SCANCODE_KP_6, 0x4D},
      {SDL_SCANCODE_APPLICATION, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(frontend::Set1CodeFor(c.host), c.code) << c.host;
}

// The fixture turns tracing on so that KeyBytes can read back what reached the machine. The Run is
// built on the real SDL window, so Handle calls feed it.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    try {
      window_.Open();
    } catch (const frontend::WindowError& e) {
      // GTEST_SKIP returns from SetUp, so run_ stays null and the test body does not run.
      GTEST_SKIP() << "no SDL video: " << e.what();
    }
    platform::MachineConfig config;
    config.echoConsole = false;
    config.trace = true;
    run_ = std::make_unique<platform::Run>(window_, config);
  }
  // Collects, in trace order, the byte of every input event of the key-byte kind.
  std::vector<int> KeyBytes() const {
    std::vector<int> bytes;
    for (const auto& e : platform::MachineInternals(run_->TheMachine()).trace.Events()) {
      if (e.kind == platform::TraceKind::kInput &&
          e.a == static_cast<uint32_t>(platform::InputKind::kKeyByte))
        bytes.push_back(static_cast<int>(e.b));
    }
    return bytes;
  }
  // The other event fields stay zeroed, including the modifier state in keysym.
  static SDL_Event Key(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
  }
  static SDL_Event Click(uint8_t button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    return e;
  }

  frontend::SdlFrontEnd window_;
  std::unique_ptr<platform::Run> run_;
};

// A break code is the make code with 0x80 set: A's 1E becomes 9E, and Up's E0 48 becomes E0 C8.
// The repeat event must add no bytes, or the size check fails.
TEST_F(WindowTest, KeysAutoRepeatAndFocusLoss) {
  window_.Handle(Key(SDL_SCANCODE_UP, true));
  window_.Handle(Key(SDL_SCANCODE_UP, true, true));  // host auto-repeat adds nothing
  window_.Handle(Key(SDL_SCANCODE_A, true));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  window_.Handle(focus);
  // Up (E0 48), A (1E), then on focus loss both break codes.
  const std::vector<int> expected = {0xE0, 0x48, 0x1E, 0x9E, 0xE0, 0xC8};
  auto bytes = KeyBytes();
  ASSERT_EQ(bytes.size(), expected.size());
  // The two breaks may come in either order; both must be there.
  EXPECT_EQ(std::vector<int>(bytes.begin(), bytes.begin() + 3),
            std::vector<int>({0xE0, 0x48, 0x1E}));
  // E0 C8 must appear as an adjacent pair after the three make bytes.
  EXPECT_NE(std::search(bytes.begin() + 3, bytes.end(), expected.begin() + 4, expected.end()),
            bytes.end());
  EXPECT_NE(std::find(bytes.begin() + 3, bytes.end(), 0x9E), bytes.end());
}

TEST_F(WindowTest, CapturingClickAlsoReachesTheReader) {
  // With the driver reset first, Buttons reports state: the right button is 2 and the left is 1.
  platform::Registers reset{};  // the driver's reset, as the program makes it at start-up
  platform::MachineInternals(run_->TheMachine()).mouse.Call(reset);
  const auto buttons = [&] {
    return platform::MachineInternals(run_->TheMachine()).mouse.Buttons();
  };
  window_.Handle(Click(SDL_BUTTON_RIGHT, true));
  EXPECT_TRUE(window_.Captured());
  EXPECT_EQ(buttons(), 2) << "the capturing click is the reader's too";
  window_.Handle(Click(SDL_BUTTON_RIGHT, false));
  EXPECT_EQ(buttons(), 0);
  window_.Handle(Click(SDL_BUTTON_LEFT, true));
  EXPECT_EQ(buttons(), 1);
  window_.Handle(Click(SDL_BUTTON_LEFT, false));
  window_.Handle(Key(SDL_SCANCODE_LCTRL, true));
  // Key() leaves the event's modifier field zero, so Ctrl can reach the handler only through SDL's
  // modifier state, set just around the F10 press.
  SDL_SetModState(KMOD_LCTRL);
  window_.Handle(Key(SDL_SCANCODE_F10, true));
  SDL_SetModState(KMOD_NONE);
  EXPECT_FALSE(window_.Captured()) << "Ctrl+F10 releases";
  // 0x44 is F10's make code, per the table above.
  for (int b : KeyBytes()) EXPECT_NE(b, 0x44) << "the window's keys never reach the machine";
}

// A front end whose host clock the test moves: a present that takes three frames.
class SlowPresenter : public platform::FrontEnd {
 public:
  uint64_t host = 0;
  int slowPresents = 1;
  void Attach(platform::Machine&) override {}
  uint64_t HostTicks() override { return host; }
  // Never moves the clock backwards, so a wait already passed by the slow present returns at once.
  void WaitUntil(uint64_t ticks) override { host = std::max(host, ticks); }
  void RetraceStarted(uint64_t) override {
    if (slowPresents-- > 0) host += 3 * platform::kTicksPerFrame;
  }
  uint64_t WaitForInput(uint64_t now) override { return now; }
};

// The slow present puts the host three frames ahead. The following waits are then already due, so
// emulated frames catch up instead of the whole fade shifting three frames later.
TEST(Pacing, ASlowPresentLosesNoEmulatedTime) {
  SlowPresenter front;
  platform::MachineConfig config;
  config.echoConsole = false;
  config.trace = true;
  platform::Run run(front, config);
  FadePalette(FadeMode::kIntroIn);
  int retraces = 0;
  for (const auto& e : platform::MachineInternals(run.TheMachine()).trace.Events())
    retraces += e.kind == platform::TraceKind::kRetraceStart;
  EXPECT_EQ(retraces, 64);
  // The fade ends on the host clock's frame 63, as it would without the slow present.
  EXPECT_EQ(front.host / platform::kTicksPerFrame, 63u);
}

}  // namespace

namespace {

// The pitch is seven pixels wider than the scaled row, so rows are found only if ScaleRow honours
// the pitch; the padding itself is not checked. Each output pixel must equal the source pixel at
// (x/scale, y/scale).
TEST(Viewport, WholeScalingMakesSquares) {
  std::vector<uint32_t> screen(640 * 480);
  // Adjacent values differ by a nonzero constant mod 2^32, so a copy shifted by one pixel would be
  // caught.
  for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint32_t>(i * 2654435761u);
  for (int scale : {1, 2, 3}) {
    const int pitch = 640 * scale + 7;
    std::vector<uint32_t> out(static_cast<size_t>(pitch) * 480 * scale, 0);
    for (int y = 0; y < 480; ++y) {
      // Each source row fills scale output rows, starting at row y × scale.
      frontend::ScaleRow(std::span<const uint32_t, 640>(screen.data() + y * 640, 640), scale,
                         out.data() + static_cast<size_t>(y) * scale * pitch, pitch);
    }
    int wrong = 0;
    for (int y = 0; y < 480 * scale; ++y) {
      for (int x = 0; x < 640 * scale; ++x) {
        wrong += out[static_cast<size_t>(y) * pitch + x] != screen[(y / scale) * 640 + x / scale];
      }
    }
    EXPECT_EQ(wrong, 0) << "scale " << scale;
  }
}

}  // namespace
