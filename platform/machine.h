#pragma once
// The emulated PC: one VGA in mode 12h, its video BIOS, the keyboard controller and BIOS data
// area, a mouse driver, DOS file services, the language run time and the frame clock.
//
// The program reaches it through pc.h and run_time.h; front ends drive it through the host
// entry points below and read the screen from its units.
#include <cstdint>
#include <filesystem>

#include "platform/bios_data_area.h"
#include "platform/dos_files.h"
#include "platform/frame_clock.h"
#include "platform/front_end.h"
#include "platform/keyboard_controller.h"
#include "platform/mouse_driver.h"
#include "platform/run_time.h"
#include "platform/trace.h"
#include "platform/vga_dac.h"
#include "platform/vga_graphics.h"
#include "platform/vga_memory.h"
#include "platform/vga_sequencer.h"
#include "platform/video_bios.h"

namespace platform {

inline constexpr uint16_t kInputStatusPort = 0x3DA;
inline constexpr uint8_t kVerticalRetraceBit = 0x08;
inline constexpr uint8_t kDisplayDisabledBit = 0x01;

struct MachineConfig {
  std::filesystem::path currentDirectory = ".";
  bool mousePresent = true;
  uint32_t heapBytes = 512 * 1024;
  int maxFileHandles = 15;
  bool echoConsole = true;
  bool trace = false;
};

// Version counters of what the screen shows, so a front end converts only what changed.
struct ScreenVersions {
  uint64_t planes = 0, palette = 0, pointer = 0;
  bool operator==(const ScreenVersions&) const = default;
};

class Machine : private FrontEnd {
 public:
  Machine(FrontEnd& frontEnd, MachineConfig config = {});
  ~Machine() override;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The program's calls go to the newest machine, or to the one made current since.
  void MakeCurrent();

  // The program's side.
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);
  void OutWord(uint16_t port, uint16_t value);
  uint8_t Peek(uint16_t segment, uint16_t offset);
  void Poke(uint16_t segment, uint16_t offset, uint8_t value);
  void PokeWord(uint16_t segment, uint16_t offset, uint16_t value);
  void Interrupt(uint8_t number, Registers& regs);

  // The host's side: bytes from the keyboard, pointer motion and buttons.
  void KeyboardByte(uint8_t byte);
  // A key down or up by its set-1 code; an extended key (E0xxh) sends its E0 prefix first.
  void KeyEvent(int code, bool release);
  void MouseMotion(int dx, int dy);
  void MouseMoveTo(int x, int y);
  void MouseButton(int button, bool down);

  const ScreenVersions& Versions() const { return versions_; }
  // Changes since start: input, time, screen, driver state. Equal values mean nothing happened.
  uint64_t Activity() const { return activity_ + clock.Moves(); }
  // Writes to display memory beyond the 38,400 bytes of a plane that mode 12h shows.
  uint64_t OffscreenWrites() const { return offscreenWrites_; }
  bool GraphicsMode() const { return videoBios.Mode() == kGraphicsMode; }

  VgaMemory memory;
  VgaSequencer sequencer;
  VgaGraphics graphics;
  VgaDac dac;
  VideoBios videoBios;
  BiosDataArea bda;
  KeyboardController keyboard;
  MouseDriver mouse;
  DosFiles dos;
  RunTime runTime;
  FrameClock clock;
  Trace trace;

 private:
  // The clock's view of the front end: retrace starts are traced on their way out.
  uint64_t HostTicks() override { return frontEnd_.HostTicks(); }
  void WaitUntil(uint64_t ticks) override { frontEnd_.WaitUntil(ticks); }
  void RetraceStarted(uint64_t frame) override;
  void WaitForInput() override { frontEnd_.WaitForInput(); }

  void WriteDisplay(uint16_t offset, uint8_t value);
  void Changed() { ++activity_; }

  FrontEnd& frontEnd_;
  ScreenVersions versions_;
  uint64_t activity_ = 0;
  uint64_t activityAtLastKeyPoll_ = ~0ull;
  uint64_t offscreenWrites_ = 0;
};

// The machine the program is running on.
Machine& CurrentMachine();

}  // namespace platform
