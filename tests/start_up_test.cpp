// The whole start-up and shutdown, read back from the trace; the failures on the container.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/start_up.h"
#include "container/container.h"
#include "image/png.h"
#include "platform/run_time.h"
#include "screen/palette.h"
#include "tests/test_support.h"

namespace {

using platform::Ending;
using platform::TraceKind;
using testing_support::Harness;
using testing_support::Quiet;

void StartUpOnly() {
  StartUp();
  platform::Halt(0);
}
void StartUpAndShutDown() {
  StartUp();
  ShutDown();
  platform::Halt(0);
}

// The frames of each DAC step: the frame in which each write to index 0 (a whole-palette write)
// or to the black blanking begins.
struct Step {
  uint64_t frame;
  int firstEntry;
};

std::vector<Step> DacIndexWrites(const Harness& h) {
  std::vector<Step> steps;
  for (const auto& e : h.U().trace.Events()) {
    if (e.kind == TraceKind::kPortOut && e.a == 0x3C8) steps.push_back({e.frame, int(e.b)});
  }
  return steps;
}

TEST(StartUp, OrderCountsAndFrames) {
  for (bool mouse : {true, false}) {
    Harness h(testing_support::DefaultIssue(), Quiet(mouse));
    const auto outcome = h.Run({}, &StartUpAndShutDown);
    ASSERT_EQ(outcome.ending, Ending::kExited);
    EXPECT_EQ(outcome.exitCode, 0);
    const auto& events = h.U().trace.Events();

    // The order of the big steps, by the calls that mark them.
    std::vector<std::string> order;
    int teletypes = 0;
    for (const auto& e : events) {
      if (e.kind == TraceKind::kVideoBios && (e.a >> 8) == 0)
        order.push_back("mode" + std::to_string(e.a & 0xFF));
      if (e.kind == TraceKind::kFileOpen) order.push_back("open");
      if (e.kind == TraceKind::kFileRead) order.push_back("read" + std::to_string(e.b));
      if (e.kind == TraceKind::kVideoBios && (e.a >> 8) == 0x0E && (e.a & 0xFF) != 13) {
        if (teletypes++ == 0) order.push_back("capture");
      }
      if (e.kind == TraceKind::kMouse) order.push_back("mouse" + std::to_string(e.a));
      if (e.kind == TraceKind::kHeapGiveBack && e.a == 1651) order.push_back("release");
    }
    std::vector<std::string> expected = {"mode18", "open", "read27904", "open"};
    for (uint16_t length : kBlockTable) expected.push_back("read" + std::to_string(length));
    expected.insert(expected.end(), {"capture", "open", "read18048", "mouse0"});
    if (mouse) expected.insert(expected.end(), {"mouse7", "mouse8", "mouse4"});
    expected.insert(expected.end(), {"release", "mode3"});
    EXPECT_EQ(order, expected) << "mouse " << mouse;
    EXPECT_EQ(teletypes, 224);

    // DAC entries 0..63 go black three times before the main screen shows; fades take one
    // frame a step; the intro holds 72 frames.
    const auto steps = DacIndexWrites(h);
    int blackouts = 0;
    std::vector<uint64_t> fadeFrames;  // frames of the palette-fade steps (writes to entry 0)
    for (size_t i = 0; i < steps.size(); ++i) {
      if (steps[i].firstEntry != 0) continue;
      // A blackout writes 64 entries in a row: 0, 1, 2, ..., 63.
      if (i + 63 < steps.size() && steps[i + 6].firstEntry == 6) {
        ++blackouts;
      } else {
        fadeFrames.push_back(steps[i].frame);
      }
    }
    EXPECT_EQ(blackouts, 3);
    ASSERT_EQ(fadeFrames.size(), 4u * 64);
    for (int fade = 0; fade < 4; ++fade) {
      for (int s = 1; s < 64; ++s) {
        EXPECT_EQ(fadeFrames[fade * 64 + s], fadeFrames[fade * 64 + s - 1] + 1);
      }
    }
    // The intro's last fade step starts a retrace in frame f; the first of the 72 waits counts
    // that retrace's end, the 72nd ends the retrace of frame f + 71, and the fade-out's first
    // step comes with the retrace of frame f + 72.
    EXPECT_EQ(fadeFrames[64], fadeFrames[63] + 72);
    EXPECT_EQ(h.U().runTime.BlocksInUse(), 0u);
    EXPECT_TRUE(h.U().runTime.HeapFaults().empty());
    EXPECT_FALSE(h.TheMachine().Screen().GraphicsMode()) << "text mode after the shutdown";
    EXPECT_EQ(h.U().dos.OpenCount(), 0);
  }
}

TEST(StartUp, MainScreenCaptureMatchesThePictureAtFullLevel) {
  Harness h(testing_support::DefaultIssue(), Quiet());
  ASSERT_EQ(h.Run({}, &StartUpOnly).ending, Ending::kExited);
  auto& screen = h.Front().Screen();
  const std::filesystem::path png = h.Dir() / "main.png";
  ASSERT_NO_THROW(image::WriteIndexedPng(png, 640, 480, screen.Indices(), screen.Colours()));
  image::PngPicture picture;
  ASSERT_NO_THROW(picture = image::ReadPng(png));
  const PlaneSet planes = testing_support::MainPlanes();
  int wrong = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const auto& rgb = mainPalette[testing_support::PixelOf(planes, x, y)];
      const platform::DacColour dac{FadedComponent(rgb[0], 63), FadedComponent(rgb[1], 63),
                                    FadedComponent(rgb[2], 63)};
      wrong += picture.pixels[y * 640 + x] != platform::ScanOut::ToPixel(dac);
    }
  }
  EXPECT_EQ(wrong, 0);
}

struct FailureCase {
  const char* name;
  int exitCode;
  const char* place;
};

TEST(StartUp, ContainerFailuresEndWithTheRunTimeError) {
  const FailureCase cases[] = {
      {"missing", 2, "LoadPicture"},
      {"directory", 5, "LoadPicture"},
      {"shorter than its data", 100, "LoadPicture"},
  };
  for (const FailureCase& c : cases) {
    Harness h(Quiet(), true);
    const std::filesystem::path file = h.Dir() / "zintal01.exe";
    const std::string name = c.name;
    if (name == "directory") std::filesystem::create_directory(file);
    if (name == "shorter than its data")
      testing_support::WriteFile(file, std::vector<uint8_t>(5000, 1));
    const auto outcome = h.Run({});
    EXPECT_EQ(outcome.ending, Ending::kExited) << name;
    EXPECT_EQ(outcome.exitCode, c.exitCode) << name;
    char expected[64];
    std::snprintf(expected, sizeof expected, "Runtime error %03d at %s.\n", c.exitCode, c.place);
    EXPECT_EQ(h.U().runTime.ConsoleErr(), expected) << name;
    EXPECT_TRUE(h.TheMachine().Screen().GraphicsMode())
        << "nothing is cleaned up on the error path";
  }
}

TEST(StartUp, UnreadableContainerIsAccessDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Harness h(testing_support::DefaultIssue(), Quiet());
  ::chmod((h.Dir() / "zintal01.exe").c_str(), 0);
  const auto outcome = h.Run({});
  EXPECT_EQ(outcome.exitCode, 5);
}

TEST(StartUp, DataAreFoundFromTheEndWhateverIsInFront) {
  for (size_t front : {0u, 1u, 200000u}) {
    Harness h(Quiet(), true);
    testing_support::WriteFile(
        h.Dir() / "zintal01.exe",
        BuildContainer(std::vector<uint8_t>(front, 0x4D), testing_support::DefaultIssue()));
    ASSERT_EQ(h.Run({}, &StartUpOnly).exitCode, 0);
    EXPECT_EQ(h.Pixel(0, 200), 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(textBlocks[0]), 7), "HEADING");
  }
}

TEST(StartUp, TheFixedNameOpensTheHostFileItIsMappedTo) {
  const testing_support::TempDir elsewhere;
  const std::filesystem::path issue = elsewhere.Path() / "mine.exe";
  testing_support::WriteFile(
      issue, BuildContainer(std::vector<uint8_t>(300, 0x4D), testing_support::DefaultIssue()));
  struct Case {
    std::filesystem::path mapTo;
    int exitCode;
  };
  for (const Case& c : {Case{issue, 0}, Case{elsewhere.Path() / "missing.exe", 2}}) {
    platform::MachineConfig config = Quiet();
    config.hostFiles["zintal01.exe"] = c.mapTo;
    Harness h(config, true);  // nothing named zintal01.exe in the current directory
    EXPECT_EQ(h.Run({}, &StartUpOnly).exitCode, c.exitCode) << c.mapTo;
  }
}

}  // namespace
