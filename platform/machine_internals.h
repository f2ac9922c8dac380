#pragma once
// The machine's units, opened to the platform's own code and to tests, benchmarks and fuzz
// targets that set up or inspect a machine. Front ends never include this: they have the face
// in machine.h.
#include "platform/machine.h"

namespace platform {

class MachineInternals {
 public:
  explicit MachineInternals(Machine& machine)
      : memory(machine.memory_),
        sequencer(machine.sequencer_),
        graphics(machine.graphics_),
        dac(machine.dac_),
        videoBios(machine.videoBios_),
        bda(machine.bda_),
        keyboard(machine.keyboard_),
        mouse(machine.mouse_),
        dos(machine.dos_),
        runTime(machine.runTime_),
        clock(machine.clock_),
        trace(machine.trace_),
        machine_(machine) {}

  VgaMemory& memory;
  VgaSequencer& sequencer;
  VgaGraphics& graphics;
  VgaDac& dac;
  VideoBios& videoBios;
  BiosDataArea& bda;
  KeyboardController& keyboard;
  MouseDriver& mouse;
  DosFiles& dos;
  RunTime& runTime;
  FrameClock& clock;
  Trace& trace;

  // A byte from the keyboard as it arrives at the controller.
  void KeyboardByte(uint8_t byte) { machine_.KeyboardByte(byte); }
 private:
  Machine& machine_;
};

}  // namespace platform
