#pragma once
// The video BIOS behind interrupt 10h.
//   AH=00h  set mode AL: 12h (640x480, 16 colours) or 03h (80x25 text)
//   AH=02h  set cursor: DH = row, DL = column
//   AH=03h  get cursor: DH = row, DL = column
//   AH=0Eh  teletype: AL = character, BH = page, BL = colour. In mode 12h a character replaces
//           its 8x16 cell in every plane (glyph pixels the colour, the rest 0), whatever the
//           map mask; 13 returns to column 0, 10 moves down a row (scrolling at the bottom),
//           8 moves back, 7 is ignored.
//   AH=0Fh  get mode: AL = mode, AH = columns
#include <cstdint>

#include "platform/registers.h"

namespace platform {

struct VgaMemory;
struct VgaSequencer;
struct VgaGraphics;
class VgaDac;

inline constexpr uint8_t kGraphicsMode = 0x12;
inline constexpr uint8_t kTextMode = 0x03;

class VideoBios {
 public:
  VideoBios(VgaMemory& memory, VgaSequencer& sequencer, VgaGraphics& graphics, VgaDac& dac)
      : memory_(memory), sequencer_(sequencer), graphics_(graphics), dac_(dac) {}

  // Returns true when the call changed what the screen shows.
  bool Call(Registers& regs);

  uint8_t Mode() const { return mode_; }
  int CursorColumn() const { return column_; }

 private:
  void SetMode(uint8_t mode);
  void Teletype(uint8_t character, uint8_t colour);
  void DrawCell(uint8_t character, uint8_t colour);
  void NewLine();

  VgaMemory& memory_;
  VgaSequencer& sequencer_;
  VgaGraphics& graphics_;
  VgaDac& dac_;
  uint8_t mode_ = kTextMode;
  int row_ = 0, column_ = 0;
};

}  // namespace platform
