/*
 * Builds test fixtures and a headless machine to run the program on them. Four-plane pictures are
 * drawn pixel by pixel, article and contents texts are joined as CR LF lines, and a default issue
 * is made from them once per process. TempDir gives each test its own folder under the system temp
 * path and removes it whole. Harness writes a container built from an issue into that folder,
 * points the machine's current directory there, and runs a program against a key script.
 * ScreenLine and BarRow read plane 0 of display memory back as glyph cells, so tests can check
 * text and the highlight bar without a picture.
 */
#include "tests/test_support.h"
#include "platform/machine_internals.h"

#include <unistd.h>

#include <fstream>
#include <random>

#include "app/main.h"

namespace testing_support {

namespace {

// Pixels are packed 8 to a byte with the leftmost pixel in the top bit, and each row is 80 bytes
// (640 / 8). Bit k of the colour index goes to plane k. For x = 10, y = 2 the byte is 2*80 + 1 =
// 161 and the bit is 0x80 >> 2 = 0x20. Colour 5 sets that bit in planes 0 and 2 and clears it in
// planes 1 and 3.
void SetPixel(PlaneSet& planes, int x, int y, uint8_t colour) {
  const int offset = y * 80 + x / 8;
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  for (int k = 0; k < 4; ++k) {
    if (colour & (1 << k)) {
      planes[k][offset] |= bit;
    } else {
      // Every plane is written whether its bit is set or cleared, so a pixel can be painted over
      // with any colour.
      planes[k][offset] &= static_cast<uint8_t>(~bit);
    }
  }
}

}  // namespace

PlaneSet IntroPlanes() {
  PlaneSet planes{};
  for (int y = 0; y < 480; ++y) {
    // Draws fifteen bands of 32 rows each. (y / 32) % 15 runs 0..14 and the + 1 keeps index 0 out,
    // so rows 0..31 are colour 1 and rows 448..479 are colour 15.
    for (int x = 0; x < 640; ++x) SetPixel(planes, x, y, static_cast<uint8_t>(1 + (y / 32) % 15));
  }
  return planes;
}

PlaneSet MainPlanes() {
  PlaneSet planes{};
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      uint8_t colour = 2;
      // Rows 0..99 are colour 4. In rows 40..59 the first 8 of every 16 columns are colour 9, so
      // (3, 50) is 9 and (12, 50) is 4.
      if (y < 100) colour = (y >= 40 && y < 60 && x % 16 < 8) ? 9 : 4;
      // Rows 440..479 are colour 8, and everything left between them stays colour 2.
      if (y >= 440) colour = 8;
      SetPixel(planes, x, y, colour);
    }
  }
  return planes;
}

uint8_t PixelOf(const PlaneSet& planes, int x, int y) {
  uint8_t index = 0;
  // Reverses SetPixel: bit k of the result is bit 7 - x % 8 of the pixel's byte in plane k.
  for (int k = 0; k < 4; ++k) index |= ((planes[k][y * 80 + x / 8] >> (7 - x % 8)) & 1) << k;
  return index;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  // Every line gets CR LF, the last one included, so an empty vector gives an empty string.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string ArticleText(int n, int lines) {
  std::vector<std::string> text;
  for (int k = 1; k <= lines; ++k) {
    text.push_back("Article " + std::to_string(n) + " line " + std::to_string(k));
  }
  return Lines(text);
}

std::string ContentsText(int entries) {
  std::vector<std::string> lines;
  for (int e = 1; e <= entries; ++e) {
    // The test counts lines already pushed, headings included, so each heading begins a group of
    // 20 lines: 1 heading and 19 entries. With 31 entries this gives a heading, entries 1..19, a
    // second heading, then entries 20..31.
    if (lines.size() % 20 == 0) lines.push_back("HEADING");
    lines.push_back(" Entry " + std::to_string(e));
  }
  return Lines(lines);
}

void SetBlock(IssueData& issue, int n, const std::string& text) {
  // The text is not stored as given: PadLastLine reshapes it using block n's kBlockTable entry.
  issue.blocks[n] = PadLastLine(text, kBlockTable[n]);
}

IssueData DefaultIssue() {
  // Built on the first call by a function-local static, whose initialisation C++ makes
  // thread-safe. The result is returned by value, so callers get their own copy to change.
  static const IssueData issue = [] {
    IssueData made;
    made.introStream = EncodePicture(IntroPlanes());
    made.mainStream = EncodePicture(MainPlanes());
    SetBlock(made, 0, ContentsText());
    // Block 0 holds the contents, and every other block holds an article that names its own block
    // number.
    for (int n = 1; n < kBlockCount; ++n) SetBlock(made, n, ArticleText(n));
    return made;
  }();
  return issue;
}

TempDir::TempDir() {
  // The generator is seeded once per process, so successive TempDirs get different suffixes. The
  // process id in the name keeps test processes running side by side apart.
  static std::mt19937_64 random(static_cast<uint64_t>(::getpid()) * 7919);
  path_ = std::filesystem::temp_directory_path() /
          ("zintal-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
  // This overload throws on failure, so a test never runs without its folder.
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Owner permissions are added first because a test may have made the folder unreadable or
  // unwritable, which would stop remove_all. Both calls take an error_code, so the destructor does
  // not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // Binary mode writes the bytes unchanged. Unlike WriteText, the folder must already exist.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  // Parent folders are made first, so a path such as dir/articles/02.txt works in a fresh folder.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<frontend::ScriptEvent> Join(
    std::initializer_list<std::vector<frontend::ScriptEvent>> parts) {
  std::vector<frontend::ScriptEvent> all;
  // Parts are appended in the order given, and each keeps its events' order.
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

platform::MachineConfig Quiet(bool mouse) {
  platform::MachineConfig config;
  config.echoConsole = false;
  // Tracing is on so that Events can filter the machine's trace after a run.
  config.trace = true;
  config.mousePresent = mouse;
  return config;
}

Harness::Harness(const IssueData& issue, platform::MachineConfig config) {
  // The executable part is 1234 filler bytes. BuildContainer joins it with the issue, and the
  // result must be in place as zintal01.exe before the machine starts.
  const std::vector<uint8_t> executable(1234, 0x90);
  WriteFile(dir_.Path() / "zintal01.exe", BuildContainer(executable, issue));
  Start(config);
}

// The bool only selects this overload. No file is written, so a test can put its own files in
// Dir() before Run.
Harness::Harness(platform::MachineConfig config, bool) {
  Start(config);
}

Harness::~Harness() {
  // The run, and with it the machine, ends first, while the front end and the temp folder still
  // exist.
  run_.reset();
}

void Harness::Start(platform::MachineConfig config) {
  // Any directory the config names is replaced by the temp folder, which is where the program
  // looks for its files.
  config.currentDirectory = dir_.Path();
  run_ = std::make_unique<platform::Run>(frontEnd_, config);
}

platform::RunOutcome Harness::Run(std::vector<frontend::ScriptEvent> script, void (*program)()) {
  // The script must be set before Execute. Execute runs the given program, or app::main when it is
  // null, and its outcome is returned.
  frontEnd_.SetScript(std::move(script));
  return run_->Execute(program ? program : app::main);
}

std::vector<platform::TraceEvent> Harness::Events(platform::TraceKind kind) const {
  std::vector<platform::TraceEvent> found;
  // Events are copied in their recorded order, keeping only those of the given kind.
  for (const auto& e : U().trace.Events()) {
    if (e.kind == kind) found.push_back(e);
  }
  return found;
}

}  // namespace testing_support

#include "screen/glyphs.h"

namespace testing_support {

using platform::kBytesPerRow;

std::string ScreenLine(const Harness& h, int x, int row, int cells) {
  std::string text;
  const auto& plane0 = h.TheMachine().Screen().Memory().planes[0];
  for (int cell = 0; cell < cells; ++cell) {
    std::array<uint8_t, 16> rows{};
    // A cell is one byte of plane 0 wide and kGlyphHeight pixel rows tall. Grid row r starts at
    // pixel row kGridTop + kGlyphHeight * r, and x is rounded down to a whole byte.
    const int offset = (kGridTop + kGlyphHeight * row) * kBytesPerRow + x / 8 + cell;
    // A cell past the screen's right edge ends the line early.
    if (x / 8 + cell >= kBytesPerRow) break;
    // Successive pixel rows of a cell lie kBytesPerRow bytes apart.
    for (int k = 0; k < kGlyphHeight; ++k) rows[k] = plane0[offset + kBytesPerRow * k];
    char found = '?';
    // Under the highlight bar the cell is inverted.
    for (bool inverted : {false, true}) {
      std::array<uint8_t, 16> cell = rows;
      if (inverted) {
        for (uint8_t& b : cell) b = static_cast<uint8_t>(~b);
      }
      // A blank cell reads as a space. So does an all-ones cell, which is blank once inverted
      // under the bar.
      if (cell == std::array<uint8_t, 16>{}) {
        found = ' ';
        break;
      }
      // Only characters 33..126 are tried. glyphTable's index starts at character 32, hence the c
      // - 32.
      for (int c = 33; c < 127 && found == '?'; ++c) {
        if (glyphTable[c - 32] == cell) found = static_cast<char>(c);
      }
      if (found != '?') break;
    }
    text += found;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int BarRow(const Harness& h) {
  const auto& plane0 = h.TheMachine().Screen().Memory().planes[0];
  for (int row = 0; row < kGridRows; ++row) {
    // Only byte 60 of each grid row's top pixel row is checked: the row counts as barred when
    // those 8 pixels are all set in plane 0.
    if (plane0[(kGridTop + kGlyphHeight * row) * kBytesPerRow + 60] == 0xFF) return row;
  }
  return -1;
}

}  // namespace testing_support
