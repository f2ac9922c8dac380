// Pictures, fades, glyphs and screen furniture, checked against independent formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "container/picture_decoder.h"
#include "platform/font_rom.h"
#include "platform/pc.h"
#include "platform/scan_out.h"
#include "screen/furniture.h"
#include "screen/glyphs.h"
#include "screen/palette.h"
#include "screen/vga.h"
#include "tests/test_support.h"

namespace {

using platform::TraceKind;
using testing_support::Harness;
using testing_support::Quiet;

// A stream of plane p: `prefix` tokens, then literal bytes up to the plane's end.
std::vector<uint8_t> PlaneOf(std::vector<uint8_t> tokens, int written, uint8_t fill) {
  for (int i = written; i < 38400; ++i) tokens.push_back(fill);
  return tokens;
}

TEST(DecodePicture, RunsAndLiterals) {
  Harness h(Quiet(), true);
  SetVideoMode(kMode640x480x16);
  auto& planes = h.U().memory.planes;
  std::vector<uint8_t> stream;
  // Plane 0: a run of 0 (nothing), a single 65h as a run of 1, a run of 255, the rest literal.
  auto p0 = PlaneOf({0x65, 0, 0x11, 0x65, 1, 0x65, 0x65, 255, 0x22}, 256, 0x33);
  // Plane 1: 256 equal bytes as two tokens, ending the plane right after a run.
  auto p1 = PlaneOf({}, 0, 0x44);
  p1.resize(38400 - 256);
  p1.insert(p1.end(), {0x65, 255, 0x55, 0x65, 1, 0x55});
  auto p2 = PlaneOf({}, 0, 0x66);
  auto p3 = PlaneOf({}, 0, 0x77);
  for (auto* part : {&p0, &p1, &p2, &p3}) stream.insert(stream.end(), part->begin(), part->end());
  stream.push_back(0x99);  // nothing behind plane 3 is looked at

  EXPECT_EQ(DecodePicture(stream), stream.size() - 1);
  EXPECT_EQ(planes[0][0], 0x65);
  EXPECT_EQ(planes[0][1], 0x22);
  EXPECT_EQ(planes[0][255], 0x22);
  EXPECT_EQ(planes[0][256], 0x33);
  EXPECT_EQ(planes[1][38400 - 257], 0x44);
  EXPECT_EQ(planes[1][38400 - 256], 0x55);
  EXPECT_EQ(planes[1][38399], 0x55);
  EXPECT_EQ(planes[2][38399], 0x66);
  EXPECT_EQ(planes[3][0], 0x77);
  EXPECT_EQ(h.U().sequencer.mapMask, 0x08) << "the map mask is left on plane 3";
}

TEST(DecodePicture, BadStreamsStayInsideTheirBytesAndPlanes) {
  Harness h(Quiet(), true);
  SetVideoMode(kMode640x480x16);
  // A run past a plane's end is cut there; a stream ending inside a run token stops.
  std::vector<uint8_t> overrun(38399, 0x01);
  overrun.insert(overrun.end(), {0x65, 200, 0x02, 0x03, 0x65, 7});
  EXPECT_EQ(DecodePicture(overrun), overrun.size());
  EXPECT_EQ(h.U().memory.planes[0][38399], 0x02);
  EXPECT_EQ(h.U().memory.planes[1][0], 0x03);
  EXPECT_EQ(h.TheMachine().OffscreenWrites(), 0u);
  EXPECT_EQ(DecodePicture({}), 0u);
}

TEST(DecodePicture, EncoderRoundTrip) {
  const PlaneSet planes = testing_support::IntroPlanes();
  const std::vector<uint8_t> stream = EncodePicture(planes);
  PlaneSet back{};
  uint32_t consumed = 0;
  ASSERT_TRUE(DecodeToPlanes(stream, back, &consumed));
  EXPECT_EQ(consumed, stream.size());
  EXPECT_EQ(back, planes);
}

// DAC writes of the trace as (index, r, g, b), in order.
std::vector<std::array<int, 4>> DacWrites(const Harness& h) {
  std::vector<std::array<int, 4>> writes;
  std::array<int, 4> current{};
  int component = 0;
  for (const auto& e : h.U().trace.Events()) {
    if (e.kind != TraceKind::kPortOut) continue;
    if (e.a == 0x3C8) {
      current[0] = static_cast<int>(e.b);
      component = 0;
    } else if (e.a == 0x3C9) {
      current[1 + component] = static_cast<int>(e.b);
      if (++component == 3) {
        writes.push_back(current);
        ++current[0];
        component = 0;
      }
    }
  }
  return writes;
}

TEST(FadePalette, EveryLevelInOrderOnePerFrame) {
  for (int mode = 1; mode <= 4; ++mode) {
    Harness h(Quiet(), true);
    FadePalette(static_cast<FadeMode>(mode));
    EXPECT_EQ(h.Events(TraceKind::kRetraceStart).size(), 64u) << "one step per retrace";
    const auto writes = DacWrites(h);
    ASSERT_EQ(writes.size(), 64u * 16);
    const PaletteTable& table = mode % 2 ? introPalette : mainPalette;
    for (int step = 0; step < 64; ++step) {
      const int level = mode <= 2 ? step : 63 - step;
      for (int colour = 0; colour < 16; ++colour) {
        const auto& w = writes[step * 16 + colour];
        EXPECT_EQ(w[0], platform::kAttributeToDac[colour]);
        for (int c = 0; c < 3; ++c) {
          // Nearest integer of percentage x level / 100, an exact half going up.
          const double exact = table[colour][c] * level / 100.0;
          const int expected = static_cast<int>(exact + 0.5);
          EXPECT_EQ(w[1 + c], expected) << "mode " << mode << " level " << level;
        }
      }
    }
  }
  EXPECT_EQ(FadedComponent(50, 63), 32);
  EXPECT_EQ(FadedComponent(50, 1), 1);
}

TEST(FadeTextColour, EntryThreeTable) {
  Harness h(Quiet(), true);
  SetVideoMode(kMode640x480x16);
  SetMapMask(1);
  WriteVideoByte(9000, 0xFF);
  FadeTextColour(TextFade::kOut);
  FadeTextColour(TextFade::kIn);
  const uint64_t before = h.U().clock.Frame();
  FadeTextColour(static_cast<TextFade>(2));  // neither waits nor writes
  EXPECT_EQ(h.U().clock.Frame(), before);
  const std::vector<std::array<int, 4>> expected = {
      {3, 40, 46, 40}, {3, 36, 43, 38}, {3, 33, 41, 35}, {3, 29, 38, 33}, {3, 25, 35, 31},
      {3, 21, 32, 29}, {3, 17, 30, 27}, {3, 13, 27, 25}, {3, 10, 24, 22}, {3, 6, 22, 20},
      {3, 2, 19, 18},  {3, 0, 18, 17},  {3, 4, 20, 19},  {3, 8, 23, 21},  {3, 12, 26, 23},
      {3, 15, 28, 26}, {3, 19, 31, 28}, {3, 23, 34, 30}, {3, 27, 37, 32}, {3, 31, 39, 34},
      {3, 35, 42, 36}, {3, 38, 45, 39}};
  EXPECT_EQ(DacWrites(h), expected);
  EXPECT_EQ(h.U().memory.planes[0][9000], 0) << "the fade-out ends by clearing the text area";
}

TEST(ClearTextArea, ClearsPlaneZeroOfTheTextRowsOnly) {
  Harness h(Quiet(), true);
  SetVideoMode(kMode640x480x16);
  for (auto& plane : h.U().memory.planes) plane.fill(0xFF);
  ClearTextArea();
  auto& planes = h.U().memory.planes;
  EXPECT_EQ(planes[0][108 * 80 - 1], 0xFF);
  EXPECT_EQ(planes[0][108 * 80], 0);
  EXPECT_EQ(planes[0][428 * 80 - 1], 0);
  EXPECT_EQ(planes[0][428 * 80], 0xFF);
  EXPECT_EQ(planes[1][200 * 80], 0xFF);
}

// The indicator's colour indices of row 87..89, byte columns 0..79, as text of hex digits.
std::string IndicatorRow(const Harness& h, int row) {
  std::string text;
  for (int x = 0; x < 640; ++x) text += "0123456789ABCDEF"[h.Pixel(x, row)];
  return text;
}

// The expected row from the caps' byte columns and the fill between.
std::string ExpectedIndicator(int row, int leftCap, int rightCap, int fillFrom, int fillTo) {
  std::string text(640, '0');
  for (int x = 16; x < 624; ++x) text[x] = '0';
  const std::string leftEnd = row == 88 ? "67777777" : "45777777";
  const std::string rightEnd = row == 88 ? "77777776" : "77777754";
  for (int c = fillFrom; c <= fillTo; ++c) text.replace(c * 8, 8, "77777777");
  text.replace(leftCap * 8, 8, leftEnd);
  text.replace(rightCap * 8, 8, rightEnd);  // on a shared byte the right cap wins
  return text;
}

TEST(DrawPageIndicator, Segments) {
  struct Case {
    int page, count, leftCap, rightCap, fillFrom, fillTo;
  };
  const Case cases[] = {
      {1, 1, 2, 77, 3, 76},    {1, 2, 2, 39, 3, 38}, {2, 2, 40, 77, 41, 76},
      {3, 11, 15, 21, 16, 20}, {1, 38, 2, 3, 1, 0},  // two bytes wide: caps side by side
      {1, 40, 2, 2, 1, 0},                           // one byte wide: both caps on one byte
  };
  for (const Case& c : cases) {
    Harness h(Quiet(), true);
    SetVideoMode(kMode640x480x16);
    DrawPageIndicator(1, 2);  // something to overwrite
    DrawPageIndicator(static_cast<uint16_t>(c.page), static_cast<uint16_t>(c.count));
    for (int row = 87; row <= 89; ++row) {
      EXPECT_EQ(IndicatorRow(h, row),
                ExpectedIndicator(row, c.leftCap, c.rightCap, c.fillFrom, c.fillTo))
          << "page " << c.page << " of " << c.count << ", row " << row;
    }
  }
  // Above 76 pages a segment can be empty: its right cap lands left of its left cap.
  Harness h(Quiet(), true);
  SetVideoMode(kMode640x480x16);
  DrawPageIndicator(1, 80);
  EXPECT_EQ(h.Pixel(1 * 8 + 7, 88), 6) << "right cap at byte column 1";
  EXPECT_EQ(h.Pixel(2 * 8, 88), 6) << "left cap at byte column 2";
}

TEST(ToggleHighlightBar, TwiceRestoresAndNeighboursDoNotTouch) {
  Harness h(Quiet(), true);
  SetVideoMode(kMode640x480x16);
  auto& plane0 = h.U().memory.planes[0];
  for (size_t i = 0; i < 38400; ++i) plane0[i] = static_cast<uint8_t>(i * 7);
  const auto before = plane0;
  SetReadMap(2);  // the bar selects its own read plane
  ToggleHighlightBar(108);
  EXPECT_EQ(plane0[108 * 80 + 5], static_cast<uint8_t>(~before[108 * 80 + 5]));
  EXPECT_EQ(plane0[108 * 80 + 4], before[108 * 80 + 4]);
  EXPECT_EQ(plane0[108 * 80 + 69], before[108 * 80 + 69]);
  EXPECT_EQ(plane0[124 * 80 + 5], before[124 * 80 + 5]);
  ToggleHighlightBar(124);
  ToggleHighlightBar(108);
  ToggleHighlightBar(124);
  EXPECT_EQ(plane0, before);
}

TEST(Glyphs, CaptureAndDraw) {
  Harness h(Quiet(), true);
  SetVideoMode(kMode640x480x16);
  CaptureGlyphs();
  EXPECT_EQ(glyphTable['A' - 32], platform::kFontRom['A']);
  EXPECT_EQ(glyphTable[255 - 32], platform::kFontRom[255]);
  auto& planes = h.U().memory.planes;
  planes[1].fill(0xFF);
  DrawGlyph(13, 108, 'M');  // x is rounded down to byte column 1, as for x = 8
  DrawGlyph(8, 108, 'W');   // replaces, not merges
  for (int k = 0; k < 16; ++k) EXPECT_EQ(planes[0][(108 + k) * 80 + 1], glyphTable['W' - 32][k]);
  DrawGlyph(8, 108, ' ');
  for (int k = 0; k < 16; ++k) EXPECT_EQ(planes[0][(108 + k) * 80 + 1], 0);
  EXPECT_EQ(planes[1][108 * 80 + 1], 0xFF) << "planes 1..3 are not touched";
}

}  // namespace

namespace {

// Every pixel of the frame against the planes, the attribute mapping and the DAC, read one by
// one, with the pointer over them.
TEST(ScanOut, PixelsFollowPlanesAndDac) {
  testing_support::Harness h(testing_support::Quiet(), true);
  auto m = h.U();
  SetVideoMode(kMode640x480x16);
  uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1664525 + 1013904223; };
  for (auto& plane : m.memory.planes) {
    for (auto& byte : plane) byte = static_cast<uint8_t>(next() >> 24);
  }
  for (int entry = 0; entry < 64; ++entry) {
    SetDacEntry(static_cast<uint8_t>(entry), next() >> 26, next() >> 26, next() >> 26);
  }
  platform::Registers show{.ax = 1};
  platform::Registers place{.ax = 4, .cx = 633, .dx = 470};
  platform::Interrupt(0x33, place);
  platform::Interrupt(0x33, show);  // reset left it at -1: one show makes it visible
  platform::ScanOut scanOut;
  // A page's canvas reads the same frame as red, green, blue, alpha bytes.
  platform::ScanOut rgba(platform::ScanOut::Frame::kWhole, platform::ScanOut::Order::kRgbaBytes);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(scanOut.Update(h.TheMachine().Screen()));
    ASSERT_TRUE(rgba.Update(h.TheMachine().Screen()));
    int wrongBytes = 0;
    for (size_t i = 0; i < scanOut.Pixels().size(); ++i) {
      const uint32_t argb = scanOut.Pixels()[i];
      const uint8_t bytes[4] = {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                                static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)};
      wrongBytes += std::memcmp(&rgba.Pixels()[i], bytes, 4) != 0;
    }
    EXPECT_EQ(wrongBytes, 0) << "round " << round;
    const auto& indices = scanOut.Indices();
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const bool underPointer = x >= 633 && y >= 470;
        if (underPointer) continue;
        const auto& dac = m.dac.Entry(platform::kAttributeToDac[m.memory.PixelIndex(x, y)]);
        wrong += scanOut.Pixels()[y * 640 + x] != platform::ScanOut::ToPixel(dac);
        wrong += indices[y * 640 + x] != m.memory.PixelIndex(x, y);
      }
    }
    EXPECT_EQ(wrong, 0) << "round " << round;
    EXPECT_EQ(scanOut.Pixels()[472 * 640 + 634], scanOut.Colours()[15]) << "the pointer's body";
    EXPECT_EQ(indices[470 * 640 + 633], 0) << "its outline";
    EXPECT_FALSE(scanOut.Update(h.TheMachine().Screen())) << "nothing changed, nothing to do";
    SetDacEntry(3, 1, 2, 3);  // a palette change alone
  }
}

}  // namespace

namespace {

TEST(ScanOut, AFadeChangesOnlyTheRowsHoldingItsColour) {
  testing_support::Harness h(testing_support::Quiet(), true);
  auto m = h.U();
  SetVideoMode(kMode640x480x16);
  m.memory.planes[1].fill(0xFF);  // colour 2 everywhere
  CaptureGlyphs();
  m.memory.planes[0].fill(0);
  DrawGlyph(8, 108, 'A');  // colour 3 in some of rows 108..123
  platform::ScanOut scanOut;
  // A window's scan-out keeps no frame: it makes each row it shows from the pair bytes.
  platform::ScanOut rows(platform::ScanOut::Frame::kRowsOnDemand);
  const auto update = [&h, &scanOut, &rows] {
    const bool changed = scanOut.Update(h.TheMachine().Screen());
    EXPECT_EQ(rows.Update(h.TheMachine().Screen()), changed);
    EXPECT_EQ(rows.ChangedRows(), scanOut.ChangedRows());
    return changed;
  };
  ASSERT_TRUE(update());
  SetDacEntry(3, 10, 20, 30);
  ASSERT_TRUE(update());
  for (int y = 0; y < 480; ++y) {
    bool hasColour3 = false;
    for (int x = 0; x < 640; ++x) hasColour3 = hasColour3 || m.memory.PixelIndex(x, y) == 3;
    EXPECT_EQ(scanOut.ChangedRows()[y], hasColour3 ? 1 : 0) << "row " << y;
  }
  // Only those rows are made again, yet the frame stays the one a fresh scan-out makes: through
  // the pointer's moves (its old rows made clean, its new ones drawn) and the next fade step.
  // So do the rows made on demand.
  const auto matchesAFreshOne = [&h, &scanOut, &rows] {
    platform::ScanOut fresh;
    fresh.Update(h.TheMachine().Screen());
    std::array<uint32_t, 640> row{};
    int wrongRows = 0;
    for (int y = 0; y < 480; ++y) {
      rows.MakeRow(y, row);
      wrongRows += !std::equal(row.begin(), row.end(), fresh.Pixels().begin() + y * 640);
    }
    return fresh.Pixels() == scanOut.Pixels() && wrongRows == 0;
  };
  EXPECT_TRUE(matchesAFreshOne());
  platform::Registers show{.ax = 1};
  platform::Interrupt(0x33, show);
  for (const auto& [x, y] : {std::pair{10, 112}, std::pair{300, 200}, std::pair{630, 475}}) {
    platform::Registers place{
        .ax = 4, .cx = static_cast<uint16_t>(x), .dx = static_cast<uint16_t>(y)};
    platform::Interrupt(0x33, place);
    SetDacEntry(3, static_cast<uint8_t>(x % 64), 20, 30);
    ASSERT_TRUE(update());
    EXPECT_TRUE(matchesAFreshOne()) << "pointer at " << x << "," << y;
  }
  platform::Registers hide{.ax = 2};
  platform::Interrupt(0x33, hide);
  ASSERT_TRUE(update());
  EXPECT_TRUE(matchesAFreshOne()) << "pointer hidden";
}

}  // namespace

namespace {

// A window keeps the frame it showed and writes into it only the groups of eight pixels an update
// changed; through fades, drawing, pointer moves and mode changes it must still show what a fresh
// scan-out makes, and a fade must mark only the groups holding its colour.
TEST(ScanOut, WritingOnlyTheChangedGroupsKeepsTheFrame) {
  testing_support::Harness h(testing_support::Quiet(), true);
  auto m = h.U();
  SetVideoMode(kMode640x480x16);
  m.memory.planes[1].fill(0xFF);  // colour 2 everywhere
  CaptureGlyphs();
  m.memory.planes[0].fill(0);
  DrawGlyph(8, 108, 'A');  // colour 3 in some of rows 108..123, pixels 8..15
  platform::ScanOut scanOut(platform::ScanOut::Frame::kRowsOnDemand);
  std::vector<uint32_t> window(640 * 480, 0);
  std::array<uint32_t, 640> row{};
  const auto show = [&](const char* step) {
    ASSERT_TRUE(scanOut.Update(h.TheMachine().Screen())) << step;
    for (int y = 0; y < 480; ++y) {
      const platform::RowGroups groups = scanOut.ChangedGroups(y);
      bool any = false;
      row.fill(0xDEADBEEF);  // what the row was before: only the changed groups need making
      scanOut.MakeRow(y, row, groups);
      for (int g = 0; g < platform::kRowGroups; ++g) {
        if (!(groups[g / 16] >> g % 16 & 1)) continue;
        any = true;
        std::copy_n(row.begin() + g * 8, 8, window.begin() + y * 640 + g * 8);
      }
      EXPECT_EQ(scanOut.ChangedRows()[y], any ? 1 : 0) << step << ", row " << y;
    }
    platform::ScanOut fresh;
    fresh.Update(h.TheMachine().Screen());
    int wrong = 0;
    for (int i = 0; i < 640 * 480; ++i) wrong += window[i] != fresh.Pixels()[i];
    EXPECT_EQ(wrong, 0) << step;
  };
  const auto marked = [&scanOut] {
    std::vector<std::pair<int, int>> groups;  // (row, group)
    for (int y = 0; y < 480; ++y) {
      for (int g = 0; g < platform::kRowGroups; ++g) {
        if (scanOut.ChangedGroups(y)[g / 16] >> g % 16 & 1) groups.emplace_back(y, g);
      }
    }
    return groups;
  };
  show("first frame");
  EXPECT_EQ(marked().size(), 480u * 80u) << "the first frame is all new";

  SetDacEntry(3, 10, 20, 30);
  show("fade step");
  std::vector<std::pair<int, int>> holdingColour3;
  for (int y = 0; y < 480; ++y) {
    for (int g = 0; g < 80; ++g) {
      bool has = false;
      for (int x = g * 8; x < g * 8 + 8; ++x) has = has || m.memory.PixelIndex(x, y) == 3;
      if (has) holdingColour3.emplace_back(y, g);
    }
  }
  EXPECT_FALSE(holdingColour3.empty());
  EXPECT_EQ(marked(), holdingColour3);

  DrawGlyph(600, 300, 'W');  // pixels 600..607 of rows 300..315
  show("a glyph drawn");
  for (const auto& [y, g] : marked()) {
    EXPECT_TRUE(g == 75 && y >= 300 && y < 316) << "row " << y << ", group " << g;
  }
  DrawGlyph(16, 108, 'B');
  SetDacEntry(2, 5, 5, 5);  // drawing and a fade step in one frame
  show("glyph and fade");

  platform::Registers visible{.ax = 1};
  platform::Interrupt(0x33, visible);
  for (const auto& [x, y] : {std::pair{10, 112}, std::pair{300, 200}, std::pair{-3, 475}}) {
    platform::Registers place{
        .ax = 4, .cx = static_cast<uint16_t>(x), .dx = static_cast<uint16_t>(y)};
    platform::Interrupt(0x33, place);
    show("pointer moved");
  }
  SetDacEntry(63, 1, 2, 3);  // colour 15: the pointer's body, alone
  show("pointer's colour");
  platform::Registers hide{.ax = 2};
  platform::Interrupt(0x33, hide);
  show("pointer hidden");
  SetVideoMode(kModeText80x25);
  show("text mode");
  SetVideoMode(kMode640x480x16);
  show("back to graphics");
}

}  // namespace
