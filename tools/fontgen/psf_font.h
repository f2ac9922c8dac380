#pragma once
// An 8x16 PSF1 console font with a Unicode table, as fontgen reads it.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fontgen {

using Glyph = std::array<uint8_t, 16>;

// What a font offers for one code point.
enum class Coverage {
  kNone,     // no glyph lists it
  kOwn,      // a glyph drawn for it: the code point comes first in that glyph's list
  kStandIn,  // only listed behind another character, as that character's look-alike
};

class PsfFont {
 public:
  // Reads FILE; on failure returns nothing and sets `error`.
  static std::optional<PsfFont> Load(const std::string& file, std::string& error);

  Coverage Covers(uint16_t codePoint) const;
  // The glyph drawn for `codePoint`; only meaningful when Covers() says kOwn.
  Glyph GlyphFor(uint16_t codePoint) const;
  // The character whose glyph stands in for `codePoint`, when Covers() says kStandIn.
  uint16_t StandInFor(uint16_t codePoint) const;

  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::vector<uint8_t> bytes_;
  std::map<uint16_t, int> own_;     // code point -> glyph it heads
  std::map<uint16_t, int> listed_;  // code point -> first glyph listing it anywhere
  std::vector<uint16_t> head_;      // glyph -> the code point it was drawn for
};

}  // namespace fontgen
