// Compares a window dump taken from the X server (xwd) with the headless front end's screen at
// the same moment: the reader's first wait for input (its first contents page), or its wait
// after a script of key taps.
//
// usage: xwd_compare WINDOW.xwd FOLDER-WITH-zintal01.exe [SCRIPT [DIFF.png]]  (--help)
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/main.h"
#include "frontends/headless/headless.h"
#include "frontends/headless/script.h"
#include "image/png.h"
#include "platform/run.h"

namespace {

// Reads four bytes, most significant first. The caller must keep at + 3 inside the vector; main's
// 100-byte check covers every header offset it reads.
uint32_t BigEndian(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

}  // namespace

// Exits 0 when every screen pixel matches, 1 when pixels differ or the window is not a whole
// multiple of 640x480, and 2 when the dump can't be read as a 32-bit dump.
int main(int argc, char** argv) {
  CLI::App app{"Compare a window dump with the headless screen after the same script."};
  std::string dumpFile, folder, script, diffFile;
  app.add_option("dump", dumpFile, "the window as xwd wrote it")->required();
  app.add_option("folder", folder, "the folder holding zintal01.exe")->required();
  app.add_option("script", script, "the keys the window was given (empty: its first page)");
  app.add_option("diff", diffFile, "where to write the differing pixels as a PNG");
  CLI11_PARSE(app, argc, argv);
  std::ifstream in(dumpFile, std::ios::binary);
  // A file that can't be opened gives an empty vector, which the size check below turns away.
  const std::vector<uint8_t> dump((std::istreambuf_iterator<char>(in)), {});
  // 100 bytes hold the 25 header words.
  if (dump.size() < 100) {
    std::fprintf(stderr, "xwd_compare: %s is no window dump\n", dumpFile.c_str());
    return 2;
  }
  // The dump's header: 25 big-endian words, then the window name, the colours and the pixels.
  const uint32_t headerSize = BigEndian(dump, 0);
  const uint32_t width = BigEndian(dump, 16), height = BigEndian(dump, 20);
  const uint32_t byteOrder = BigEndian(dump, 28);
  const uint32_t bitsPerPixel = BigEndian(dump, 44), bytesPerLine = BigEndian(dump, 48);
  const uint32_t colours = BigEndian(dump, 76);
  // The colour entries follow the header, twelve bytes each, so a 120-byte header with 16 colours
  // puts the pixels at byte 312.
  const size_t pixelsAt = headerSize + static_cast<size_t>(colours) * 12;
  // The check also makes sure that every row the comparison reads lies inside the file.
  if (bitsPerPixel != 32 || dump.size() < pixelsAt + static_cast<size_t>(bytesPerLine) * height) {
    std::fprintf(stderr, "xwd_compare: expected a 32-bit dump\n");
    return 2;
  }
  // A 1280x960 window gives scale 2; 1280x900 fails the height test.
  const uint32_t scale = width / 640;
  if (scale == 0 || width != 640 * scale || height != 480 * scale) {
    std::fprintf(stderr, "xwd_compare: the window is %ux%u, not a whole multiple of 640x480\n",
                 width, height);
    return 1;
  }
  auto windowPixel = [&](uint32_t x, uint32_t y) {
    const size_t at = pixelsAt + static_cast<size_t>(y) * bytesPerLine + x * 4;
    // Byte order 0 keeps blue, green and red in the first three bytes, and the other order keeps
    // them in the last three. The mask removes the fourth byte either way.
    const uint32_t value = byteOrder == 0 ? (dump[at] | dump[at + 1] << 8 | dump[at + 2] << 16)
                                          : (dump[at + 1] << 16 | dump[at + 2] << 8 | dump[at + 3]);
    return value & 0xFFFFFF;
  };

  frontend::HeadlessFrontEnd front;
  platform::MachineConfig config;
  config.currentDirectory = folder;
  config.echoConsole = false;
  platform::Run run(front, config);
  front.SetScript(frontend::ParseScript(script));
  // With an empty script, the run stops at the reader's first wait for input.
  run.Execute(app::main);
  auto& screen = front.Screen();

  int wrong = 0;
  std::vector<uint8_t> diff(640 * 480, 0);
  for (uint32_t y = 0; y < 480; ++y) {
    for (uint32_t x = 0; x < 640; ++x) {
      const uint32_t want = screen.Pixels()[y * 640 + x] & 0xFFFFFF;
      for (uint32_t dy = 0; dy < scale; ++dy) {
        for (uint32_t dx = 0; dx < scale; ++dx) {
          // One differing window pixel inside the scale-by-scale block marks the whole screen
          // pixel.
          if (windowPixel(x * scale + dx, y * scale + dy) != want) diff[y * 640 + x] = 1;
        }
      }
      // The count is in screen pixels, at most 640 * 480, whatever the scale.
      wrong += diff[y * 640 + x];
    }
  }
  if (!diffFile.empty() && wrong) {
    const std::vector<uint32_t> palette = {0xFF000000u, 0xFFFF0000u};
    try {
      // Index 0 is the background, and index 1 marks the screen pixels that differ.
      image::WriteIndexedPng(diffFile, 640, 480, diff, palette);
    } catch (const files::FileError& e) {
      // A failed write is reported, but it leaves the exit code as the comparison set it.
      std::fprintf(stderr, "%s\n", e.what());
    }
  }
  std::printf("window %ux%u (scale %u): %d of 307200 screen pixels differ\n", width, height, scale,
              wrong);
  return wrong == 0 ? 0 : 1;
}
