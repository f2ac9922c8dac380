// The emulated machine's units, driven as the program drives them.
#include <gtest/gtest.h>

#include <vector>

#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/font_rom.h"
#include "platform/pc.h"
#include "platform/run_time.h"
#include "screen/vga.h"
#include "tests/test_support.h"

namespace {

using testing_support::Harness;
using testing_support::Quiet;

TEST(Keyboard, PortHoldsTheLastByteAndTheBiosBuffersKeys) {
  Harness h(Quiet(), true);
  auto m = h.U();
  m.KeyboardByte(0x1C);  // Enter down
  EXPECT_EQ(ReadScanCode(), 28);
  EXPECT_EQ(m.keyboard.Data(), 28) << "a held key reads again";
  // Break codes add nothing to the buffer. After Enter down, Enter up and grey Up down, the count
  // is 2.
  EXPECT_EQ(m.bda.KeysBuffered(), 1);
  m.KeyboardByte(0x9C);  // Enter up
  EXPECT_EQ(ReadScanCode(), 156);
  m.KeyboardByte(0xE0);  // grey Up: E0 then 48h; the port keeps the second byte
  m.KeyboardByte(0x48);
  EXPECT_EQ(ReadScanCode(), 72);
  EXPECT_EQ(m.bda.KeysBuffered(), 2);
  m.KeyboardByte(0xC8);
  FlushKeyboardBuffer();
  EXPECT_EQ(m.bda.KeysBuffered(), 0);
  // Head (1Ah) equal to tail (1Ch) in the BIOS data area is how an empty buffer shows.
  EXPECT_EQ(m.bda.ReadWord(0x1A), m.bda.ReadWord(0x1C));
  FlushKeyboardBuffer();  // on an empty buffer nothing changes
  EXPECT_EQ(m.bda.ReadWord(0x1A), m.bda.ReadWord(0x1C));
  // The acknowledge pulse on port 61h leaves the other bits as they were.
  m.keyboard.WriteSystemControl(0x0C);
  m.KeyboardByte(0x01);
  ReadScanCode();
  // ReadScanCode pulses port 61h, and the value written before it, 0x0C, still reads back
  // afterwards.
  EXPECT_EQ(m.keyboard.SystemControl(), 0x0C);
}

TEST(Keyboard, FullBufferDropsKeys) {
  Harness h(Quiet(), true);
  for (int i = 0; i < 20; ++i) {
    h.U().KeyboardByte(0x1E);
    h.U().KeyboardByte(0x9E);
  }
  // Twenty make/break pairs arrive, but the count stops at 15. Break codes are not buffered, and
  // keys past that count are dropped.
  EXPECT_EQ(h.U().bda.KeysBuffered(), 15);
}

// The bytes the keyboard controller received, in order.
std::vector<uint32_t> KeyBytes(const Harness& h) {
  std::vector<uint32_t> bytes;
  // Each input trace event carries its kind in a and its byte in b. Only key-byte events are kept,
  // in trace order.
  for (const auto& e : h.Events(platform::TraceKind::kInput)) {
    if (e.a == static_cast<uint32_t>(platform::InputKind::kKeyByte)) bytes.push_back(e.b);
  }
  return bytes;
}

TEST(Keyboard, HostRepeatsAndReleasesWithoutAPressChangeNothing) {
  Harness h(Quiet(), true);
  h.TheMachine().KeyEvent(testing_support::kDown, true);  // its press went to the host
  h.TheMachine().KeyEvent(testing_support::kDown, false);
  h.TheMachine().KeyEvent(testing_support::kDown, false);  // the host's auto-repeat
  h.TheMachine().KeyEvent(testing_support::kDown, true);
  // Traced against the expected bytes: the first call sends nothing, the second sends E0 50, the
  // third nothing, and the last E0 D0.
  EXPECT_EQ(KeyBytes(h), (std::vector<uint32_t>{0xE0, 0x50, 0xE0, 0xD0}));
  // Scripted input reaches the port as given: a release alone sends its break code.
  h.TheMachine().ScriptedKeyEvent(testing_support::kEsc, true);
  h.TheMachine().ScriptedKeyEvent(testing_support::kEnter, false);
  h.TheMachine().ScriptedKeyEvent(testing_support::kEnter, false);
  h.TheMachine().FocusLost();  // the scripted press is held too, and comes up
  // Every scripted call sends its byte, including the repeated 1C. FocusLost adds 9C for the Enter
  // still held, and nothing for Esc.
  EXPECT_EQ(KeyBytes(h), (std::vector<uint32_t>{0xE0, 0x50, 0xE0, 0xD0, 0x81, 0x1C, 0x1C, 0x9C}));
}

TEST(Run, EveryEndingIsOneOutcome) {
  {
    Harness h(Quiet(), true);
    const auto outcome = h.Run({}, [] { platform::RunError(100); });
    EXPECT_EQ(outcome.ending, platform::Ending::kExited);
    EXPECT_TRUE(outcome.runError);
    // A run error ends as an ordinary exit, with the error number as the exit code.
    EXPECT_EQ(outcome.exitCode, 100);
    EXPECT_EQ(outcome.consoleErr.find("Runtime error 100 at "), 0u) << outcome.consoleErr;
    EXPECT_FALSE(outcome.stop);
  }
  {
    Harness h(Quiet(), true);
    const auto outcome = h.Run({}, [] {
      platform::WriteLine("bye");
      platform::Halt(3);
    });
    EXPECT_EQ(outcome.ending, platform::Ending::kExited);
    EXPECT_FALSE(outcome.runError);
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.consoleOut, "bye\n");
  }
  {
    Harness h(Quiet(), true);
    h.Front().frameLimit = 10;
    const auto outcome = h.Run({}, [] {
      while (true) WaitRetraceStart();
    });
    EXPECT_EQ(outcome.ending, platform::Ending::kStopped);
    EXPECT_EQ(outcome.stop, platform::StopReason::kFrameLimit);
    // With a limit of 10, the run stops on the eleventh frame, the first one past the limit.
    EXPECT_EQ(outcome.frames, 11u);
  }
}

TEST(Mouse, CounterRangeAndButtons) {
  Harness h(Quiet(), true);
  // With a driver present, the reset answers 1 and leaves the pointer hidden.
  ASSERT_EQ(ResetMouse(), 1);
  EXPECT_FALSE(h.U().mouse.PointerVisible());
  HideMouse();
  ShowMouse();
  // The reset left the counter one below visible. Hide and the first Show cancel out, so a second
  // Show is needed.
  EXPECT_FALSE(h.U().mouse.PointerVisible()) << "two hides need two shows";
  ShowMouse();
  EXPECT_TRUE(h.U().mouse.PointerVisible());
  ShowMouse();
  EXPECT_EQ(h.U().mouse.Counter(), 0) << "never above zero";
  SetMouseRange(0, 0, 639, 479);
  // Positions are clamped to the range just set. A motion of -5000 gives x 0, and +5000 gives 639
  // and 479.
  h.TheMachine().MouseMotion(-5000, 0);
  MouseState state;
  // The bindings are references into state, so each GetMouseState call updates x, y and buttons.
  auto& [x, y, buttons] = state;
  GetMouseState(state);
  EXPECT_EQ(x, 0);
  h.TheMachine().MouseMotion(5000, 5000);
  h.TheMachine().MouseButton(0, true);
  h.TheMachine().MouseButton(1, true);
  GetMouseState(state);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 479);
  // Buttons 0 and 1 set bits 0 and 1, which gives 3.
  EXPECT_EQ(buttons, 3);
  SetMousePosition(50, 9999);
  GetMouseState(state);
  EXPECT_EQ(x, 50);
  // SetMousePosition clamps as well: a y of 9999 becomes 479, while x 50 is kept.
  EXPECT_EQ(y, 479);
}

TEST(Mouse, ResetStatusLowByteDecides) {
  Harness h(Quiet(false), true);
  EXPECT_EQ(ResetMouse(), 0) << "no driver answers: AX stays 0";
  platform::Registers regs{.ax = 3, .cx = 77, .dx = 88};
  platform::Interrupt(0x33, regs);
  // Function 3 is sent through interrupt 33h, and the registers come back untouched.
  EXPECT_EQ(regs.cx, 77) << "without a driver nothing happens";
}

TEST(RunTime, HeapKeepsSizesAndReportsOverflow) {
  platform::MachineConfig config = Quiet();
  config.heapBytes = 1000;
  Harness h(config, true);
  uint8_t* block = platform::GetMem(600);
  platform::FreeMem(block, 599);
  ASSERT_EQ(h.U().runTime.HeapFaults().size(), 1u);
  // Freeing with the wrong size (599 for 600) is recorded as a fault, yet the block still counts
  // as freed.
  EXPECT_EQ(h.U().runTime.BlocksInUse(), 0u);
  platform::GetMem(900);
  try {
    // The first 900 fits in 1000 bytes, so 200 more cannot. The heap ends the program with
    // ProgramEnd instead of returning.
    platform::GetMem(200);
    FAIL() << "the heap gave more than it holds";
  } catch (const platform::ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 203);
  }
  EXPECT_NE(h.U().runTime.ConsoleErr().find("Runtime error 203 at "), std::string::npos);
}

TEST(FrameClock, RetraceWaitsCountFrames) {
  Harness h(Quiet(), true);
  auto& clock = h.U().clock;
  WaitRetraceStart();
  const uint64_t first = clock.Frame();
  // Right after WaitRetraceStart returns, the clock is inside the retrace.
  EXPECT_TRUE(clock.InRetraceAt(clock.Now()));
  for (int i = 0; i < 10; ++i) WaitRetraceStart();
  EXPECT_EQ(clock.Frame(), first + 10);
  // A wait for the end that begins in a retrace counts that retrace's end.
  WaitRetraceEnd();
  // This wait starts inside a retrace, so it ends that retrace without counting a new frame.
  EXPECT_EQ(clock.Frame(), first + 10);
  EXPECT_FALSE(clock.InRetraceAt(clock.Now()));
  WaitRetraceEnd();
  // This wait starts outside a retrace, so it passes through the next one and the frame count
  // rises by one.
  EXPECT_EQ(clock.Frame(), first + 11);
}

TEST(Dac, WritesAutoAdvanceAndKeepSixBits) {
  Harness h(Quiet(), true);
  SetDacEntry(20, 63, 255, 1);
  platform::OutPort(0x3C9, 5);  // entry 21 follows on
  platform::OutPort(0x3C9, 6);
  platform::OutPort(0x3C9, 7);
  EXPECT_EQ(h.U().dac.Entry(20), (platform::DacColour{63, 63, 1}));
  // After the three components of entry 20, the write index moves to 21 on its own. The 255 given
  // for entry 20 reads back as 63.
  EXPECT_EQ(h.U().dac.Entry(21), (platform::DacColour{5, 6, 7}));
}

TEST(Vga, MapMaskReadMapAndWordWrites) {
  Harness h(Quiet(), true);
  SetVideoMode(kMode640x480x16);
  auto& planes = h.U().memory.planes;
  for (int mask = 0; mask < 16; ++mask) {
    SetMapMask(static_cast<uint8_t>(mask));
    WriteVideoByte(100, static_cast<uint8_t>(0x10 + mask));
    for (int k = 0; k < 4; ++k) {
      if (mask & (1 << k)) {
        // Only planes whose mask bit is set are checked for the written byte. For example, mask 5
        // writes planes 0 and 2.
        EXPECT_EQ(planes[k][100], 0x10 + mask) << mask;
      }
    }
  }
  planes[3][300] = 0x5A;
  SetReadMap(3);
  EXPECT_EQ(ReadVideoByte(300), 0x5A);
  // A 16-bit write to 3C4h sets the index and the data.
  platform::OutPortWord(0x3C4, 0x0302);
  // In a word write, the low byte 02 selects the register and the high byte 03 is its data.
  EXPECT_EQ(h.U().sequencer.mapMask, 3);
}

TEST(VideoBios, TeletypeReplacesTheCellInEveryPlane) {
  Harness h(Quiet(), true);
  SetVideoMode(kMode640x480x16);
  SetMapMask(0x08);  // whatever the mask, the BIOS writes all planes
  for (auto& plane : h.U().memory.planes) plane.fill(0xFF);
  WriteTeletype('A');
  for (int row = 0; row < 16; ++row) {
    // Scan lines are 80 bytes apart at 640 pixels wide. Plane 0 gets the glyph rows, and plane 1
    // is cleared despite the 0xFF fill and the mask.
    EXPECT_EQ(h.U().memory.planes[0][row * 80], platform::kFontRom['A'][row]);
    EXPECT_EQ(h.U().memory.planes[1][row * 80], 0);
  }
  EXPECT_EQ(h.U().videoBios.CursorColumn(), 1);
  WriteTeletype(13);
  // Character 13 returns the cursor to column 0.
  EXPECT_EQ(h.U().videoBios.CursorColumn(), 0);
}

}  // namespace
