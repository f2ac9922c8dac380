/*
 * Runs zintool inside the test process and makes the files it works on. Zintool puts the program
 * name in front of the arguments and captures the exit code and both output streams as strings, so
 * messages can be checked without a subprocess. MakeReader writes a 3000-byte file: ELF magic,
 * then the reader mark, then filler. PngFile assembles a PNG chunk by chunk with zlib, and Slurp
 * reads a file back whole.
 */
#include "tests/tool_support.h"

#include <zlib.h>

#include <array>
#include <fstream>
#include <sstream>

#include "platform/reader_mark.h"
#include "tools/zintool/cli.h"

namespace testing_support {

ToolRun Zintool(const std::vector<std::string>& args) {
  std::vector<std::string> line = {"zintool"};
  line.insert(line.end(), args.begin(), args.end());
  std::ostringstream out, err;
  const int code = tools::RunZintool(line, out, err);
  return {code, out.str(), err.str()};
}

std::filesystem::path MakeReader(const TempDir& dir) {
  const std::filesystem::path reader = dir.Path() / "reader";
  std::string bytes =
      "\x7F"
      "ELF" +
      std::string(platform::kReaderMark);
  bytes.resize(3000, '\xCC');
  WriteFile(reader, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  return reader;
}

std::string PngFile(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType,
                    const std::string& palette, const std::function<std::string(uint32_t)>& row) {
  std::string file = "\x89PNG\r\n\x1a\n";
  // Writes a 32-bit value most significant byte first, as PNG requires, so 300 becomes 00 00 01
  // 2C.
  const auto number = [](std::string& to, uint32_t value) {
    for (int shift : {24, 16, 8, 0}) to += static_cast<char>(value >> shift);
  };
  // Each chunk is a length, a type, the data, and a CRC-32 taken over the type and data together,
  // the layout PNG defines.
  const auto chunk = [&](const char* type, const std::string& data) {
    number(file, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    file += body;
    number(file, static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                               static_cast<uInt>(body.size()))));
  };
  std::string header;
  number(header, width);
  number(header, height);
  // After width and height come bit depth and colour type, then zeros for the compression, filter
  // and interlace methods.
  header += {static_cast<char>(bitDepth), static_cast<char>(colourType), 0, 0, 0};
  chunk("IHDR", header);
  // A palette chunk is written only when a palette is given.
  if (!palette.empty()) chunk("PLTE", palette);
  z_stream z{};
  deflateInit(&z, 9);
  std::string compressed;
  std::array<char, 65536> out{};
  for (uint32_t y = 0; y < height; ++y) {
    std::string bytes = row(y);
    z.next_in = reinterpret_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    // Only the last row finishes the stream. Earlier rows go in without a flush, so output comes
    // whenever zlib fills the buffer.
    const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      compressed.append(out.data(), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  chunk("IDAT", compressed);
  chunk("IEND", "");
  return file;
}

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A path that can't be opened yields an empty string, not an error.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testing_support
