/*
 * Loads a PSF1 font file and indexes its Unicode table so that callers can ask how a code point is
 * covered and fetch its glyph. Load checks the header: the first two bytes, a height of 16, and
 * the Unicode-table flag. It keeps the raw bytes and builds three lookups from the table. Covers,
 * GlyphFor and StandInFor only read those lookups, so they are meaningful only on a font that Load
 * returned.
 */
#include "tools/fontgen/psf_font.h"

#include <fstream>
#include <iterator>

namespace fontgen {

std::optional<PsfFont> PsfFont::Load(const std::string& file, std::string& error) {
  PsfFont font;
  font.name_ = file;
  std::ifstream in(file, std::ios::binary);
  font.bytes_.assign(std::istreambuf_iterator<char>(in), {});
  const auto& b = font.bytes_;
  if (b.size() < 4 || b[0] != 0x36 || b[1] != 0x04 || b[3] != 16) {
    error = file + " is not an 8x16 PSF1 font";
    return std::nullopt;
  }
  if (!(b[2] & 0x02)) {
    error = file + " has no Unicode table";
    return std::nullopt;
  }
  // Mode bit 0 selects 512 glyphs, or else 256, each 16 bytes after the 4-byte header; with 256
  // glyphs the table starts at byte 4100.
  const int glyphCount = (b[2] & 0x01) ? 512 : 256;
  const size_t tableStart = 4 + static_cast<size_t>(glyphCount) * 16;
  if (b.size() < tableStart) {
    error = file + " is cut short";
    return std::nullopt;
  }
  // A glyph whose list names no code point keeps 0xFFFF as its head.
  font.head_.assign(glyphCount, 0xFFFF);
  int glyph = 0;
  bool first = true;
  // Entries are little-endian 16-bit values and 0xFFFF closes a glyph's list; the loop stops once
  // every glyph's list has been read.
  for (size_t i = tableStart; i + 1 < b.size() && glyph < glyphCount; i += 2) {
    const uint16_t u = static_cast<uint16_t>(b[i] | b[i + 1] << 8);
    if (u == 0xFFFF) {
      ++glyph;
      first = true;
    } else if (u == 0xFFFE) {
      // Combining sequences follow up to the glyph's end: skip them.
      while (i + 3 < b.size() && (b[i + 2] | b[i + 3] << 8) != 0xFFFF) i += 2;
    } else {
      // The first code point in a glyph's list is the one it was drawn for; emplace keeps the
      // earliest glyph when a code point appears again.
      if (first) {
        font.head_[glyph] = u;
        font.own_.emplace(u, glyph);
        first = false;
      }
      font.listed_.emplace(u, glyph);
    }
  }
  return font;
}

Coverage PsfFont::Covers(uint16_t codePoint) const {
  if (own_.contains(codePoint)) return Coverage::kOwn;
  return listed_.contains(codePoint) ? Coverage::kStandIn : Coverage::kNone;
}

Glyph PsfFont::GlyphFor(uint16_t codePoint) const {
  Glyph rows{};
  const auto found = own_.find(codePoint);
  if (found == own_.end()) return rows;
  // Glyph bitmaps start right after the 4-byte header, 16 bytes each.
  for (int row = 0; row < 16; ++row) rows[row] = bytes_[4 + found->second * 16 + row];
  return rows;
}

uint16_t PsfFont::StandInFor(uint16_t codePoint) const {
  const auto found = listed_.find(codePoint);
  return found == listed_.end() ? 0xFFFF : head_[found->second];
}

}  // namespace fontgen
