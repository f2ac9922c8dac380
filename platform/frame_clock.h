#pragma once
// The frame clock: emulated time, and the vertical retrace it produces.
//
// Time is counted in ticks of 1/16 scan line. A frame of mode 12h has 525 lines at 60 frames a
// second; vertical retrace (input status 1, bit 3) is lines 490 and 491 of each frame.
//
// The clock only counts. The machine moves it, one stop at a time, and waits for the front end
// in between; the clock announces each retrace start it lands on through its callback.
#include <cstdint>
#include <functional>

namespace platform {

inline constexpr uint64_t kTicksPerLine = 16;
inline constexpr uint64_t kLinesPerFrame = 525;
inline constexpr uint64_t kTicksPerFrame = kTicksPerLine * kLinesPerFrame;
inline constexpr uint64_t kFramesPerSecond = 60;
inline constexpr uint64_t kTicksPerSecond = kTicksPerFrame * kFramesPerSecond;
inline constexpr uint64_t kRetraceStart = 490 * kTicksPerLine;  // offset within a frame
inline constexpr uint64_t kRetraceEnd = 492 * kTicksPerLine;

class FrameClock {
 public:
  using RetraceCallback = std::function<void(uint64_t frame)>;
  explicit FrameClock(RetraceCallback onRetrace) : onRetrace_(std::move(onRetrace)) {}

  uint64_t Now() const { return now_; }
  uint64_t Frame() const { return now_ / kTicksPerFrame; }
  static bool InRetraceAt(uint64_t ticks);
  static uint64_t NextTransitionAfter(uint64_t ticks);

  // Where one read of the retrace bit takes time to. A read costs one tick; a program that has
  // read the same value twice in a row is spinning on the bit, so the third read skips to the
  // bit's next change (sleeping in real time, instantly in virtual time).
  uint64_t ReadTarget() const;
  // The bit as a read sees it now, counted for the spin detection above.
  bool ReadRetraceBit();

  // The next place on the way to `ticks` where time must stop: the next retrace start, or
  // `ticks` itself when that comes first.
  uint64_t NextStop(uint64_t ticks) const;
  // Moves to `stop` (a value NextStop gave), announcing the retrace start when it is one.
  void MoveTo(uint64_t stop);

  // Takes emulated time up to the host clock when it lags by more than `frames` frames. A
  // shorter lag (a slow present) is made up by running frames unpaced, so no emulated time is
  // lost; a longer one means the program sat waiting for input, and nothing is owed for that.
  void CatchUp(uint64_t hostTicks, uint64_t frames = kCatchUpFrames);
  static constexpr uint64_t kCatchUpFrames = 15;

  // Counts every move of time, for the machine's idle detection.
  uint64_t Moves() const { return moves_; }

 private:
  RetraceCallback onRetrace_;
  uint64_t now_ = 0;
  uint64_t moves_ = 0;
  bool lastBit_ = false;
  int sameReads_ = 0;
};

}  // namespace platform
