/*
 * Joins the emulated PC's units and routes the program's port, memory and interrupt calls and the
 * host's input through one Machine, tracing them as they pass. Whatever may change what the
 * program or screen sees calls Changed. Together with the clock's moves, that makes up Activity,
 * which lets a keyboard poll wait in WaitForInput instead of spinning. The free functions at the
 * end reach whichever machine is current.
 */
#include "platform/machine.h"

#include <bit>
#include <cassert>
#include <vector>

#include "platform/pc.h"

namespace platform {

namespace {

// Each constructed machine becomes current. When the current one is destroyed, the newest one
// still alive takes over, or none.
Machine* currentMachine = nullptr;
std::vector<Machine*> liveMachines;

// A real-mode address is segment times 16 plus offset, e.g. 1234h:0010h gives 12350h. Nothing
// wraps at 1 MiB.
constexpr uint32_t Linear(uint16_t segment, uint16_t offset) {
  return (static_cast<uint32_t>(segment) << 4) + offset;
}

constexpr uint32_t kVideoLinear = Linear(kVideoSegment, 0);
constexpr uint32_t kBiosDataLinear = Linear(kBiosDataSegment, 0);

}  // namespace

Machine& CurrentMachine() {
  assert(currentMachine && "no machine is running");
  return *currentMachine;
}

// Members start in declaration order, not list order. clock_ comes before trace_, which holds it,
// and every unit screen_ reads comes before screen_.
Machine::Machine(FrontEnd& frontEnd, MachineConfig config)
    : videoBios_(memory_, sequencer_, graphics_, dac_),
      keyboard_(bda_),
      mouse_(config.mousePresent),
      dos_(config.currentDirectory, config.maxFileHandles),
      runTime_(config.heapBytes, config.echoConsole),
      clock_([this](uint64_t frame) { RetraceStarted(frame); }),
      trace_(clock_),
      frontEnd_(frontEnd),
      screen_(memory_, dac_, mouse_, videoBios_, versions_) {
  liveMachines.push_back(this);
  currentMachine = this;
  trace_.enabled = config.trace;
  for (const auto& [name, path] : config.hostFiles) dos_.MapName(name, path);
  graphics_.ResetForMode();
  dac_.LoadModeDefaults();
}

Machine::~Machine() {
  std::erase(liveMachines, this);
  if (currentMachine == this) currentMachine = liveMachines.empty() ? nullptr : liveMachines.back();
}

void Machine::MakeCurrent() {
  currentMachine = this;
}

void Machine::RetraceStarted(uint64_t frame) {
  trace_.Record(TraceKind::kRetraceStart);
  frontEnd_.RetraceStarted(frame);
}

// The front end waits before each move, so a retrace is announced only once host time has reached
// it. From 0 to 10000, the stops are 7840, the retrace start, then 10000.
void Machine::AdvanceTo(uint64_t ticks) {
  while (clock_.Now() < ticks) {
    const uint64_t stop = clock_.NextStop(ticks);
    frontEnd_.WaitUntil(stop);
    clock_.MoveTo(stop);
  }
}

bool Machine::ReadRetrace() {
  // A lag of more than 15 frames is dropped first, so the read's own step starts from host time.
  clock_.CatchUp(frontEnd_.HostTicks());
  AdvanceTo(clock_.ReadTarget());
  return clock_.ReadRetraceBit();
}

void Machine::WaitForInput() {
  // Clock moves count in Activity, so the loop ends once the front end passes input on or returns
  // a later tick.
  const uint64_t activity = Activity();
  while (Activity() == activity) AdvanceTo(frontEnd_.WaitForInput(clock_.Now()));
  clock_.CatchUp(frontEnd_.HostTicks(), 0);  // real time spent waiting was idle: nothing is owed
}

uint8_t Machine::In(uint16_t port) {
  // Ports the machine does not model read FFh.
  uint8_t value = 0xFF;
  switch (port) {
    case kKeyboardDataPort:
      // A poll that finds nothing changed since the previous one would see the same as that
      // one did: wait for something to happen instead of spinning.
      if (Activity() == activityAtLastKeyPoll_) WaitForInput();
      // The first value is ~0, so the first poll never waits.
      activityAtLastKeyPoll_ = Activity();
      value = keyboard_.Data();
      break;
    case kSystemControlPort:
      value = keyboard_.SystemControl();
      break;
    case kInputStatusPort:
      // During retrace the port reads 09h, both bits set; otherwise 0.
      value = ReadRetrace() ? (kVerticalRetraceBit | kDisplayDisabledBit) : 0;
      break;
    case kSequencerIndexPort:
      value = sequencer_.index;
      break;
    case kSequencerDataPort:
      value = sequencer_.ReadData();
      break;
    case kGraphicsIndexPort:
      value = graphics_.index;
      break;
    case kGraphicsDataPort:
      value = graphics_.ReadData();
      break;
    case kDacDataPort:
      value = dac_.ReadData();
      break;
    default:
      break;
  }
  trace_.Record(TraceKind::kPortIn, port, value);
  return value;
}

void Machine::Out(uint16_t port, uint8_t value) {
  trace_.Record(TraceKind::kPortOut, port, value);
  switch (port) {
    case kSystemControlPort:
      keyboard_.WriteSystemControl(value);
      break;
    case kSequencerIndexPort:
      sequencer_.WriteIndex(value);
      break;
    case kSequencerDataPort:
      sequencer_.WriteData(value);
      break;
    case kGraphicsIndexPort:
      graphics_.WriteIndex(value);
      break;
    case kGraphicsDataPort:
      graphics_.WriteData(value);
      break;
    case kDacReadIndexPort:
      dac_.ReadIndex(value);
      break;
    case kDacWriteIndexPort:
      dac_.WriteIndex(value);
      break;
    case kDacDataPort: {
      // Only a non-negative entry index bumps the palette version and counts as activity.
      const int entry = dac_.WriteData(value);
      if (entry >= 0) {
        ++versions_.palette;
        Changed();
      }
      break;
    }
    default:
      break;
  }
}

void Machine::OutWord(uint16_t port, uint16_t value) {
  trace_.Record(TraceKind::kPortOutWord, port, value);
  // For value 0F02h, 02h goes to `port` and 0Fh to `port + 1`. The caller's trace setting is put
  // back afterwards.
  const bool wasEnabled = trace_.enabled;
  trace_.enabled = false;  // one record for the word, not three
  Out(port, value & 0xFF);
  Out(port + 1, value >> 8);
  trace_.enabled = wasEnabled;
}

uint8_t Machine::Peek(uint16_t segment, uint16_t offset) {
  const uint32_t linear = Linear(segment, offset);
  uint8_t value = 0;
  // Video reads come from the plane the graphics unit's read map selects, and BIOS data reads come
  // from its 256 bytes. Any other address reads 0.
  if (linear >= kVideoLinear && linear < kVideoLinear + kPlaneMemory) {
    value = memory_.planes[graphics_.ReadMap()][linear - kVideoLinear];
  } else if (linear >= kBiosDataLinear && linear < kBiosDataLinear + 0x100) {
    value = bda_.Read(static_cast<uint16_t>(linear - kBiosDataLinear));
  }
  trace_.Record(TraceKind::kMemoryRead, segment, offset, value);
  return value;
}

void Machine::WriteDisplay(uint16_t offset, uint8_t value) {
  const uint8_t mask = sequencer_.mapMask;
  // The sequencer keeps the mask to the four planes' bits.
  if (std::has_single_bit(mask)) {  // one plane: text, or a picture written plane by plane
    memory_.planes[std::countr_zero(mask)][offset] = value;
  } else {
    for (int k = 0; k < 4; ++k) {
      if (mask & (1 << k)) memory_.planes[k][offset] = value;
    }
  }
  // Offsets from kPlaneBytes up are outside what mode 12h shows, and are counted as offscreen
  // writes.
  if (offset >= kPlaneBytes) ++offscreenWrites_;
  // Every write bumps the plane version and activity, even one that stores an equal byte.
  ++versions_.planes;
  Changed();
}

void Machine::Poke(uint16_t segment, uint16_t offset, uint8_t value) {
  const uint32_t linear = Linear(segment, offset);
  if (linear >= kVideoLinear && linear < kVideoLinear + kPlaneMemory) {
    const auto displayOffset = static_cast<uint16_t>(linear - kVideoLinear);
    trace_.RecordMemoryWrite(segment, offset, sequencer_.mapMask, 1);
    WriteDisplay(displayOffset, value);
    return;
  }
  trace_.Record(TraceKind::kMemoryWrite, segment, offset, value, 1);
  if (linear >= kBiosDataLinear && linear < kBiosDataLinear + 0x100) {
    const auto bdaOffset = static_cast<uint16_t>(linear - kBiosDataLinear);
    // Compared before the write, so only a byte that really changes counts as activity.
    if (bda_.Read(bdaOffset) != value) Changed();
    bda_.Write(bdaOffset, value);
  }
}

void Machine::Interrupt(uint8_t number, Registers& regs) {
  if (number == kVideoBiosInterrupt) {
    trace_.Record(TraceKind::kVideoBios, regs.ax, regs.bx);
    if (videoBios_.Call(regs)) {
      ++versions_.planes;
      ++versions_.palette;
      Changed();
    }
  } else if (number == kMouseInterrupt) {
    // Kept so the trace shows the call's AX, CX and DX as given beside the AX it returned.
    const Registers in = regs;
    if (mouse_.Call(regs)) {
      ++versions_.pointer;
      Changed();
    }
    trace_.Record(TraceKind::kMouse, in.ax, in.cx, in.dx, regs.ax);
  }
}

void Machine::KeyboardByte(uint8_t byte) {
  trace_.Record(TraceKind::kInput, static_cast<uint32_t>(InputKind::kKeyByte), byte);
  keyboard_.Receive(byte);
  Changed();
}

void Machine::SendKey(int code, bool release) {
  // An extended code sends its high byte first. Releasing E048h sends E0h, then 48h | 80h = C8h.
  if (code > 0xFF) KeyboardByte(static_cast<uint8_t>(code >> 8));
  KeyboardByte(static_cast<uint8_t>((code & 0x7F) | (release ? 0x80 : 0)));
}

void Machine::KeyEvent(int code, bool release) {
  // insert's second is false for a key already down, and erase returns 0 for one not down. Either
  // way nothing is sent.
  const bool changed = release ? heldKeys_.erase(code) > 0 : heldKeys_.insert(code).second;
  if (changed) SendKey(code, release);
}

void Machine::ScriptedKeyEvent(int code, bool release) {
  // The held set is still kept so that FocusLost can release scripted keys.
  if (release) {
    heldKeys_.erase(code);
  } else {
    heldKeys_.insert(code);
  }
  SendKey(code, release);
}

void Machine::MouseMotion(int dx, int dy) {
  trace_.Record(TraceKind::kInput, static_cast<uint32_t>(InputKind::kPointer),
                static_cast<uint32_t>(dx), static_cast<uint32_t>(dy));
  if (mouse_.MoveBy(dx, dy)) {
    ++versions_.pointer;
    Changed();
  }
}

void Machine::MouseMoveTo(int x, int y) {
  trace_.Record(TraceKind::kInput, static_cast<uint32_t>(InputKind::kPointer),
                static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  if (mouse_.MoveTo(x, y)) {
    ++versions_.pointer;
    Changed();
  }
}

void Machine::MouseButton(int button, bool down) {
  trace_.Record(TraceKind::kInput, static_cast<uint32_t>(InputKind::kButton),
                static_cast<uint32_t>(button), down);
  if (mouse_.SetButton(button, down)) Changed();
}

void Machine::FocusLost() {
  // The set is moved out and cleared before releasing, so SendKey runs on a copy that nothing else
  // changes. All three buttons are released whatever their state, and each release is traced.
  const std::set<int> held = std::move(heldKeys_);
  heldKeys_.clear();
  for (int code : held) SendKey(code, true);
  for (int button = 0; button < 3; ++button) MouseButton(button, false);
}

// The program's entry points into the machine.
uint8_t InPort(uint16_t port) {
  // Each entry point assumes a current machine, which CurrentMachine asserts.
  return CurrentMachine().In(port);
}
void OutPort(uint16_t port, uint8_t value) {
  CurrentMachine().Out(port, value);
}
void OutPortWord(uint16_t port, uint16_t value) {
  CurrentMachine().OutWord(port, value);
}
uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  return CurrentMachine().Peek(segment, offset);
}
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  CurrentMachine().Poke(segment, offset, value);
}
void Interrupt(uint8_t number, Registers& regs) {
  CurrentMachine().Interrupt(number, regs);
}

}  // namespace platform
