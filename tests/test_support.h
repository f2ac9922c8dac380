#pragma once
// Small issues built by the tests, and a headless machine to run the program on them.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "authoring/container_image.h"
#include "authoring/picture_encoder.h"
#include "frontends/headless/headless.h"
#include "platform/keyboard_keys.h"
#include "platform/machine.h"
#include "platform/machine_internals.h"
#include "platform/run.h"

namespace testing_support {

// The intro: four horizontal bands of colours 1..15. The main screen: a masthead of colour 4
// with a colour-9 stripe, rows 100..439 colour 2, a bottom band of colour 8.
PlaneSet IntroPlanes();
PlaneSet MainPlanes();
// Colour index of pixel (x, y) of a plane set.
uint8_t PixelOf(const PlaneSet& planes, int x, int y);

// An article of `lines` lines "Article N line K", padded to its block.
std::string ArticleText(int n, int lines = 3);
// Contents of `entries` entries under headings, pages of 20 lines.
std::string ContentsText(int entries = 31);
// Joins lines with CR LF, one after every line.
std::string Lines(const std::vector<std::string>& lines);

IssueData DefaultIssue();
// Replaces block n with `text` padded at its last line.
void SetBlock(IssueData& issue, int n, const std::string& text);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// `text` as the file at `path`, its folders made as needed.
void WriteText(const std::filesystem::path& path, const std::string& text);

// Key codes as the scripts send them (cursor keys with their E0 prefix).
inline constexpr int kEnter = platform::Set1CodeByName("Enter"),
                     kEsc = platform::Set1CodeByName("Esc"), kUp = platform::Set1CodeByName("Up"),
                     kDown = platform::Set1CodeByName("Down"),
                     kLeft = platform::Set1CodeByName("Left"),
                     kRight = platform::Set1CodeByName("Right");

// Script pieces one after another.
std::vector<frontend::ScriptEvent> Join(
    std::initializer_list<std::vector<frontend::ScriptEvent>> parts);

// A machine config that keeps the console to itself and traces every call.
platform::MachineConfig Quiet(bool mouse = true);

// A machine on a folder holding zintal01.exe built from an issue.
class Harness {
 public:
  explicit Harness(const IssueData& issue = DefaultIssue(),
                   platform::MachineConfig config = Quiet());
  // A folder without a container (or with whatever the test puts there).
  explicit Harness(platform::MachineConfig config, bool noContainer);
  ~Harness();

  platform::RunOutcome Run(std::vector<frontend::ScriptEvent> script = {},
                           void (*program)() = nullptr);
  platform::Machine& TheMachine() { return run_->TheMachine(); }
  const platform::Machine& TheMachine() const { return run_->TheMachine(); }
  // The machine's units, to set up and inspect.
  platform::MachineInternals U() const { return platform::MachineInternals(run_->TheMachine()); }
  frontend::HeadlessFrontEnd& Front() { return frontEnd_; }
  const std::filesystem::path& Dir() const { return dir_.Path(); }
  std::vector<platform::TraceEvent> Events(platform::TraceKind kind) const;
  // Colour index of a screen pixel as the planes hold it.
  uint8_t Pixel(int x, int y) const { return TheMachine().Screen().Memory().PixelIndex(x, y); }

 private:
  void Start(platform::MachineConfig config);

  TempDir dir_;
  frontend::HeadlessFrontEnd frontEnd_;
  std::unique_ptr<platform::Run> run_;
};

}  // namespace testing_support

namespace testing_support {

// The characters drawn in plane 0 at grid row `row` from pixel column x, read back through the
// glyph table ('?' where a cell matches no glyph); trailing blanks dropped.
std::string ScreenLine(const Harness& h, int x, int row, int cells = 39);
// The grid row the highlight bar is on, or -1.
int BarRow(const Harness& h);

}  // namespace testing_support
