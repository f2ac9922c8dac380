// Turns a PSF console font with a Unicode table into the video BIOS's 8x16 character set for
// code page 437, as a C++ source file. Characters the font lacks are drawn from their
// geometric definition (blocks and shades); anything else missing is left blank and reported.
//
// usage: fontgen FONT.psf OUTPUT.cpp
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Code page 437 to Unicode, bytes 0..255.
constexpr std::array<uint16_t, 256> kCodePage437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020,
    0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B,
    0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036,
    0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041,
    0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C,
    0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062,
    0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D,
    0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078,
    0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1,
    0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551,
    0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568,
    0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588,
    0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5,
    0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1,
    0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F,
    0x00B2, 0x25A0, 0x00A0};

using Glyph = std::array<uint8_t, 16>;

// Block elements and shades, from their definitions: halves of the 8x16 cell, and shades as
// one, two and three lit pixels in four.
bool Geometric(uint16_t code, Glyph& glyph) {
  if (code == 0x2302) {  // house: a roof over a square
    glyph = {0x00, 0x00, 0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xC6, 0xC6, 0xFE, 0x00, 0x00,
             0x00, 0x00};
    return true;
  }
  for (int row = 0; row < 16; ++row) {
    uint8_t bits = 0;
    switch (code) {
      case 0x2588: bits = 0xFF; break;                          // full block
      case 0x2580: bits = row < 8 ? 0xFF : 0x00; break;         // upper half
      case 0x2584: bits = row >= 8 ? 0xFF : 0x00; break;        // lower half
      case 0x258C: bits = 0xF0; break;                          // left half
      case 0x2590: bits = 0x0F; break;                          // right half
      case 0x2591: bits = row % 2 ? 0x22 : 0x88; break;         // light shade
      case 0x2592: bits = row % 2 ? 0x55 : 0xAA; break;         // medium shade
      case 0x2593: bits = row % 2 ? 0xDD : 0x77; break;         // dark shade
      default: return false;
    }
    glyph[row] = bits;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fontgen FONT.psf OUTPUT.cpp\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> font((std::istreambuf_iterator<char>(in)), {});
  if (font.size() < 4 || font[0] != 0x36 || font[1] != 0x04 || font[3] != 16) {
    std::fprintf(stderr, "fontgen: %s is not an 8x16 PSF1 font\n", argv[1]);
    return 1;
  }
  const int glyphCount = (font[2] & 0x01) ? 512 : 256;
  if (!(font[2] & 0x02)) {
    std::fprintf(stderr, "fontgen: %s has no Unicode table\n", argv[1]);
    return 1;
  }
  const size_t tableStart = 4 + static_cast<size_t>(glyphCount) * 16;
  std::map<uint16_t, int> glyphOf;
  int glyph = 0;
  for (size_t i = tableStart; i + 1 < font.size() && glyph < glyphCount; i += 2) {
    const uint16_t u = static_cast<uint16_t>(font[i] | font[i + 1] << 8);
    if (u == 0xFFFF) {
      ++glyph;
    } else if (u == 0xFFFE) {
      // Combining sequences follow up to the glyph's end: skip them.
      while (i + 3 < font.size() && (font[i + 2] | font[i + 3] << 8) != 0xFFFF) i += 2;
    } else {
      glyphOf.emplace(u, glyph);
    }
  }

  std::FILE* out = std::fopen(argv[2], "w");
  if (!out) {
    std::fprintf(stderr, "fontgen: can't write %s\n", argv[2]);
    return 1;
  }
  std::fprintf(out,
               "// Generated by tools/fontgen from %s. Do not edit.\n"
               "#include \"platform/font_rom.h\"\n\nnamespace platform {\n\n"
               "const std::array<GlyphRows, 256> kFontRom = {{\n",
               argv[1]);
  for (int c = 0; c < 256; ++c) {
    Glyph rows{};
    const uint16_t code = kCodePage437[c];
    const auto found = glyphOf.find(code);
    if (Geometric(code, rows)) {
      // drawn from the definition
    } else if (found != glyphOf.end()) {
      for (int row = 0; row < 16; ++row) rows[row] = font[4 + found->second * 16 + row];
    } else if (c > 32 && c != 255) {
      std::fprintf(stderr, "fontgen: no glyph for character %d (U+%04X), left blank\n", c, code);
    }
    std::fprintf(out, "    {{");
    for (int row = 0; row < 16; ++row) std::fprintf(out, "0x%02X%s", rows[row], row < 15 ? ", " : "");
    std::fprintf(out, "}},  // %d\n", c);
  }
  std::fprintf(out, "}};\n\n}  // namespace platform\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
