#include "platform/machine.h"

#include <cassert>
#include <vector>

#include "platform/pc.h"

namespace platform {

namespace {

Machine* currentMachine = nullptr;
std::vector<Machine*> liveMachines;

constexpr uint32_t kVideoLinear = 0xA0000;
constexpr uint32_t kBiosDataLinear = 0x400;

uint32_t Linear(uint16_t segment, uint16_t offset) {
  return (static_cast<uint32_t>(segment) << 4) + offset;
}

}  // namespace

Machine& CurrentMachine() {
  assert(currentMachine && "no machine is running");
  return *currentMachine;
}

Machine::Machine(FrontEnd& frontEnd, MachineConfig config)
    : videoBios(memory, sequencer, graphics, dac),
      keyboard(bda),
      mouse(config.mousePresent),
      dos(config.currentDirectory, config.maxFileHandles),
      runTime(config.heapBytes, config.echoConsole),
      clock(*this),
      trace(clock),
      frontEnd_(frontEnd) {
  liveMachines.push_back(this);
  currentMachine = this;
  trace.enabled = config.trace;
  graphics.ResetForMode();
  dac.LoadModeDefaults();
}

Machine::~Machine() {
  std::erase(liveMachines, this);
  if (currentMachine == this) currentMachine = liveMachines.empty() ? nullptr : liveMachines.back();
}

void Machine::MakeCurrent() {
  currentMachine = this;
}

void Machine::RetraceStarted(uint64_t frame) {
  trace.Record(TraceKind::kRetraceStart);
  frontEnd_.RetraceStarted(frame);
}

uint8_t Machine::In(uint16_t port) {
  uint8_t value = 0xFF;
  switch (port) {
    case kKeyboardDataPort:
      // A poll that finds nothing changed since the previous one would see the same as that
      // one did: wait for something to happen instead of spinning.
      if (Activity() == activityAtLastKeyPoll_) WaitForInput();
      activityAtLastKeyPoll_ = Activity();
      value = keyboard.Data();
      break;
    case kSystemControlPort:
      value = keyboard.SystemControl();
      break;
    case kInputStatusPort:
      value = clock.ReadRetrace() ? (kVerticalRetraceBit | kDisplayDisabledBit) : 0;
      break;
    case kSequencerIndexPort:
      value = sequencer.index;
      break;
    case kSequencerDataPort:
      value = sequencer.ReadData();
      break;
    case kGraphicsIndexPort:
      value = graphics.index;
      break;
    case kGraphicsDataPort:
      value = graphics.ReadData();
      break;
    case kDacDataPort:
      value = dac.ReadData();
      break;
    default:
      break;
  }
  trace.Record(TraceKind::kPortIn, port, value);
  return value;
}

void Machine::Out(uint16_t port, uint8_t value) {
  trace.Record(TraceKind::kPortOut, port, value);
  switch (port) {
    case kSystemControlPort:
      keyboard.WriteSystemControl(value);
      break;
    case kSequencerIndexPort:
      sequencer.WriteIndex(value);
      break;
    case kSequencerDataPort:
      sequencer.WriteData(value);
      break;
    case kGraphicsIndexPort:
      graphics.WriteIndex(value);
      break;
    case kGraphicsDataPort:
      graphics.WriteData(value);
      break;
    case kDacReadIndexPort:
      dac.ReadIndex(value);
      break;
    case kDacWriteIndexPort:
      dac.WriteIndex(value);
      break;
    case kDacDataPort: {
      const int entry = dac.WriteData(value);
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
  trace.Record(TraceKind::kPortOutWord, port, value);
  const bool wasEnabled = trace.enabled;
  trace.enabled = false;  // one record for the word, not three
  Out(port, value & 0xFF);
  Out(port + 1, value >> 8);
  trace.enabled = wasEnabled;
}

uint8_t Machine::Peek(uint16_t segment, uint16_t offset) {
  const uint32_t linear = Linear(segment, offset);
  uint8_t value = 0;
  if (linear >= kVideoLinear && linear < kVideoLinear + kPlaneMemory) {
    value = memory.planes[graphics.ReadMap()][linear - kVideoLinear];
  } else if (linear >= kBiosDataLinear && linear < kBiosDataLinear + 0x100) {
    value = bda.Read(static_cast<uint16_t>(linear - kBiosDataLinear));
  }
  trace.Record(TraceKind::kMemoryRead, segment, offset, value);
  return value;
}

void Machine::WriteDisplay(uint16_t offset, uint8_t value) {
  const uint8_t mask = sequencer.mapMask;
  if (mask == 0x01) {  // text: plane 0 only
    memory.planes[0][offset] = value;
  } else {
    for (int k = 0; k < 4; ++k) {
      if (mask & (1 << k)) memory.planes[k][offset] = value;
    }
  }
  if (offset >= kPlaneBytes) ++offscreenWrites_;
  ++versions_.planes;
  Changed();
}

void Machine::Poke(uint16_t segment, uint16_t offset, uint8_t value) {
  const uint32_t linear = Linear(segment, offset);
  if (linear >= kVideoLinear && linear < kVideoLinear + kPlaneMemory) {
    const auto displayOffset = static_cast<uint16_t>(linear - kVideoLinear);
    trace.RecordMemoryWrite(segment, offset, sequencer.mapMask, 1);
    WriteDisplay(displayOffset, value);
    return;
  }
  trace.Record(TraceKind::kMemoryWrite, segment, offset, value, 1);
  if (linear >= kBiosDataLinear && linear < kBiosDataLinear + 0x100) {
    const auto bdaOffset = static_cast<uint16_t>(linear - kBiosDataLinear);
    if (bda.Read(bdaOffset) != value) Changed();
    bda.Write(bdaOffset, value);
  }
}

void Machine::PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  Poke(segment, offset, value & 0xFF);
  Poke(segment, static_cast<uint16_t>(offset + 1), value >> 8);
}

void Machine::Interrupt(uint8_t number, Registers& regs) {
  if (number == 0x10) {
    trace.Record(TraceKind::kVideoBios, regs.ax, regs.bx);
    if (videoBios.Call(regs)) {
      ++versions_.planes;
      ++versions_.palette;
      Changed();
    }
  } else if (number == 0x33) {
    const Registers in = regs;
    if (mouse.Call(regs)) {
      ++versions_.pointer;
      Changed();
    }
    trace.Record(TraceKind::kMouse, in.ax, in.cx, in.dx, regs.ax);
  }
}

void Machine::KeyboardByte(uint8_t byte) {
  trace.Record(TraceKind::kInput, 0, byte);
  keyboard.Receive(byte);
  Changed();
}

void Machine::KeyEvent(int code, bool release) {
  if (code > 0xFF) KeyboardByte(static_cast<uint8_t>(code >> 8));
  KeyboardByte(static_cast<uint8_t>((code & 0x7F) | (release ? 0x80 : 0)));
}

void Machine::MouseMotion(int dx, int dy) {
  trace.Record(TraceKind::kInput, 1, static_cast<uint32_t>(dx), static_cast<uint32_t>(dy));
  if (mouse.MoveBy(dx, dy)) {
    ++versions_.pointer;
    Changed();
  }
}

void Machine::MouseMoveTo(int x, int y) {
  trace.Record(TraceKind::kInput, 1, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  if (mouse.MoveTo(x, y)) {
    ++versions_.pointer;
    Changed();
  }
}

void Machine::MouseButton(int button, bool down) {
  trace.Record(TraceKind::kInput, 2, static_cast<uint32_t>(button), down);
  if (mouse.SetButton(button, down)) Changed();
}

// The program's entry points into the machine.
uint8_t InPort(uint16_t port) {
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
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  CurrentMachine().PokeWord(segment, offset, value);
}
void Interrupt(uint8_t number, Registers& regs) {
  CurrentMachine().Interrupt(number, regs);
}

}  // namespace platform
