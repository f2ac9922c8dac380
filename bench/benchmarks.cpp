// The hot paths, measured on the built-in issue: picture decoding, the frame conversion against
// a memcpy of the frame, cutting and drawing text, and a whole headless tour of the issue.
//
// run: build/bench/zintal_bench   (built by the normal build; not part of the tests)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/main.h"
#include "authoring/container_image.h"
#include "authoring/page_counts.h"
#include "container/container.h"
#include "container/picture_decoder.h"
#include "frontends/headless/headless.h"
#include "platform/machine_internals.h"
#include "platform/run.h"
#include "reader/article_viewer.h"
#include "reader/contents_page.h"
#include "reader/text_block.h"
#include "screen/glyphs.h"
#include "screen/vga.h"

namespace {

const IssueData& Issue() {
  static const IssueData issue = [] {
    std::ifstream in(ZINTAL_ISSUE, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return SplitContainer(bytes);
  }();
  return issue;
}

TextBlock Block(int n) {
  return {reinterpret_cast<const uint8_t*>(Issue().blocks[n].data()), kBlockTable[n]};
}

// A machine in mode 12h for the program's procedures to run on.
struct Bench {
  Bench() {
    config.echoConsole = false;
    run = std::make_unique<platform::Run>(front, config);
    SetVideoMode(kMode640x480x16);
  }
  platform::MachineConfig config;
  frontend::HeadlessFrontEnd front;
  std::unique_ptr<platform::Run> run;
};

void BM_DecodePicture(benchmark::State& state) {
  Bench bench;
  const auto& stream = state.range(0) == 0 ? Issue().introStream : Issue().mainStream;
  for (auto _ : state) benchmark::DoNotOptimize(DecodePicture(stream));
  state.SetBytesProcessed(state.iterations() * 4 * kPlaneBytes);
  state.SetLabel(state.range(0) == 0 ? "intro" : "main screen");
}
BENCHMARK(BM_DecodePicture)->Arg(0)->Arg(1);

constexpr size_t kFrameBytes = 640 * 480 * 4;

double MemcpyNanoseconds() {
  std::vector<uint32_t> from(640 * 480, 0x12345678), to(640 * 480);
  const auto start = std::chrono::steady_clock::now();
  constexpr int kRounds = 200;
  for (int i = 0; i < kRounds; ++i) {
    std::memcpy(to.data(), from.data(), kFrameBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
             .count() /
         kRounds;
}

// Runs `step` as the benchmark's body and reports its time against a memcpy of the output frame
// as "x_memcpy".
template <typename Step>
void AgainstMemcpy(benchmark::State& state, Step step) {
  const double floor = MemcpyNanoseconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) step();
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  state.counters["x_memcpy"] = spent.count() / static_cast<double>(state.iterations()) / floor;
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

// Planes and DAC to 32-bit pixels.
void BM_ConvertFrame(benchmark::State& state) {
  Bench bench;
  DecodePicture(Issue().mainStream);
  platform::ScanOut scanOut;
  AgainstMemcpy(state, [&] {
    scanOut.ConvertPlanes(platform::MachineInternals(bench.run->TheMachine()).memory);
    scanOut.Remap();
    benchmark::DoNotOptimize(scanOut.Pixels().data());
  });
}
BENCHMARK(BM_ConvertFrame);

// Planes to pair bytes alone: what a window does when the planes changed, before it makes the
// rows it shows.
void BM_ConvertPlanes(benchmark::State& state) {
  Bench bench;
  DecodePicture(Issue().mainStream);
  platform::ScanOut scanOut(platform::ScanOut::Frame::kRowsOnDemand);
  AgainstMemcpy(state, [&] {
    scanOut.ConvertPlanes(platform::MachineInternals(bench.run->TheMachine()).memory);
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_ConvertPlanes);

// A fade frame: the palette changed, the planes did not.
void BM_RemapFrame(benchmark::State& state) {
  Bench bench;
  DecodePicture(Issue().mainStream);
  platform::ScanOut scanOut;
  scanOut.ConvertPlanes(platform::MachineInternals(bench.run->TheMachine()).memory);
  AgainstMemcpy(state, [&] {
    scanOut.Remap();
    benchmark::DoNotOptimize(scanOut.Pixels().data());
  });
}
BENCHMARK(BM_RemapFrame);

void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<uint32_t> from(640 * 480, 0x12345678), to(640 * 480);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kFrameBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_MemcpyFrame);

void BM_CutContents(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CutContents(Block(0)));
}
BENCHMARK(BM_CutContents);

void BM_CutLongestArticle(benchmark::State& state) {
  for (auto _ : state) {
    CutArticle(Block(19));
    benchmark::DoNotOptimize(articlePageCount);
  }
  state.SetBytesProcessed(state.iterations() * kBlockTable[19]);
}
BENCHMARK(BM_CutLongestArticle);

// The 40 lines of a full article page into plane 0, glyph by glyph.
void BM_DrawArticlePage(benchmark::State& state) {
  Bench bench;
  CaptureGlyphs();
  const TextBlock block = Block(19);
  CutArticle(block);
  for (auto _ : state) {
    uint32_t pos = articlePageStart[2];
    for (uint16_t x : {kLeftColumnX, kRightColumnX}) {
      for (uint16_t row = 0; row < kGridRows && pos < block.size; ++row) {
        pos = DrawLine(block, pos, x, row);
      }
    }
    benchmark::DoNotOptimize(pos);
  }
}
BENCHMARK(BM_DrawArticlePage);

// Start-up, every page of every article, back to the contents, shutdown: virtual frames a second.
void BM_HeadlessTour(benchmark::State& state) {
  std::vector<frontend::ScriptEvent> script = frontend::Tap(0x1C);  // open entry 1
  for (int n = 1; n <= 31; ++n) {
    const int pages = authoring::ArticlePages(Issue().blocks[n]);
    for (int p = 1; p < pages; ++p) {
      for (const auto& e : frontend::Tap(0xE04D)) script.push_back(e);
    }
    for (const auto& e : frontend::Tap(n < 31 ? 0xE050 : 0x1C)) script.push_back(e);
  }
  for (const auto& e : frontend::Tap(0x01)) script.push_back(e);
  const std::filesystem::path folder = std::filesystem::path(ZINTAL_ISSUE).parent_path();
  uint64_t frames = 0;
  for (auto _ : state) {
    frontend::HeadlessFrontEnd front;
    platform::MachineConfig config;
    config.currentDirectory = folder;
    config.echoConsole = false;
    platform::Run run(front, config);
    front.SetScript(script);
    const platform::RunOutcome outcome = run.Execute(app::main);
    if (outcome.ending != platform::Ending::kExited || outcome.exitCode != 0) {
      state.SkipWithError("the tour did not end with exit code 0");
      break;
    }
    frames += outcome.frames;
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / state.iterations());
  state.counters["virtual_fps"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessTour)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
