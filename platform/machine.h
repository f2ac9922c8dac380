#pragma once
// The emulated PC: one VGA in mode 12h, its video BIOS, the keyboard controller and BIOS data
// area, a mouse driver, DOS file services, the language run time and the frame clock.
//
// The program reaches it through pc.h and run_time.h. Front ends see the narrow face below: the
// host's entry points (keys, pointer, buttons, focus), a read-only screen view, and time read
// off the clock. The units themselves are the machine's own (machine_internals.h opens them to
// the platform's code and to tests).
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/bios_data_area.h"
#include "platform/dos_files.h"
#include "platform/frame_clock.h"
#include "platform/front_end.h"
#include "platform/keyboard_controller.h"
#include "platform/mouse_driver.h"
#include "platform/run_time_records.h"
#include "platform/screen_view.h"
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
  // DOS names that open a host file elsewhere (a file named on the command line).
  std::map<std::string, std::filesystem::path> hostFiles;
  bool mousePresent = true;
  uint32_t heapBytes = 512 * 1024;
  int maxFileHandles = 15;
  bool echoConsole = true;
  bool trace = false;
};

class Machine {
 public:
  Machine(FrontEnd& frontEnd, MachineConfig config = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The program's calls go to the newest machine, or to the one made current since.
  void MakeCurrent();

  // The program's side (pc.h forwards here).
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);
  void OutWord(uint16_t port, uint16_t value);
  uint8_t Peek(uint16_t segment, uint16_t offset);
  void Poke(uint16_t segment, uint16_t offset, uint8_t value);
  void Interrupt(uint8_t number, Registers& regs);

  // The host's side. A key down or up by its set-1 code; an extended key (E0xxh) sends its E0
  // prefix first. The machine keeps which keys are down: a press of a key already down (the
  // host's auto-repeat; the port keeps the make code while a key is held) and a release of a key
  // not down (its press went to the host, not the machine) change nothing.
  void KeyEvent(int code, bool release);
  // The same, with every press and release reaching the port as given: scripted input.
  void ScriptedKeyEvent(int code, bool release);
  // Pointer motion in pixels, counted as the driver counts mickeys; or an absolute place.
  void MouseMotion(int dx, int dy);
  void MouseMoveTo(int x, int y);
  // Buttons 0 left, 1 right, 2 middle.
  void MouseButton(int button, bool down);
  // The host took the keyboard and mouse away: every held key and button comes up.
  void FocusLost();

  // What the screen shows, for presenting and capturing it.
  const ScreenView& Screen() const { return screen_; }
  // Emulated time, read only: the clock moves when the program waits, never by a front end.
  uint64_t Now() const { return clock_.Now(); }
  uint64_t Frame() const { return clock_.Frame(); }
  // What the program wrote to the console: its standard output and its error output.
  const std::string& ConsoleOut() const { return runTime_.ConsoleOut(); }
  const std::string& ConsoleErr() const { return runTime_.ConsoleErr(); }
  // Writes to display memory beyond the 38,400 bytes of a plane that mode 12h shows.
  uint64_t OffscreenWrites() const { return offscreenWrites_; }

 private:
  friend class MachineInternals;

  // Changes since start: input, time, screen, driver state. Equal values mean nothing happened.
  uint64_t Activity() const { return activity_ + clock_.Moves(); }

  // Moves emulated time to `ticks`, one clock stop at a time, waiting for the front end before
  // each.
  void AdvanceTo(uint64_t ticks);
  bool ReadRetrace();
  void WaitForInput();
  void RetraceStarted(uint64_t frame);
  void KeyboardByte(uint8_t byte);
  void SendKey(int code, bool release);
  void WriteDisplay(uint16_t offset, uint8_t value);
  void Changed() { ++activity_; }

  // The display-memory write path's counters first, away from the planes.
  ScreenVersions versions_;
  uint64_t activity_ = 0;
  uint64_t offscreenWrites_ = 0;
  VgaMemory memory_;
  VgaSequencer sequencer_;
  VgaGraphics graphics_;
  VgaDac dac_;
  VideoBios videoBios_;
  BiosDataArea bda_;
  KeyboardController keyboard_;
  MouseDriver mouse_;
  DosFiles dos_;
  RunTime runTime_;
  FrameClock clock_;
  Trace trace_;

  FrontEnd& frontEnd_;
  ScreenView screen_;
  std::set<int> heldKeys_;
  uint64_t activityAtLastKeyPoll_ = ~0ull;
};

// The machine the program is running on.
Machine& CurrentMachine();

}  // namespace platform
