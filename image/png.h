#pragma once
// Pictures as PNG files: screens written as indexed PNGs of the 16 colour indices with the DAC
// colours as the palette, and any PNG read as pixels. Files are written whole or not at all and
// read only when they are regular files of at most 16 MiB.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "files/file_io.h"

namespace image {

inline constexpr size_t kMostPngBytes = 16 * files::kMiB;
// 24 megapixels (24 x 2^20, 6144x4096 or any other shape): more than any camera photo people
// convert, and a bound on the memory a picture read takes, however small its file.
inline constexpr size_t kMostPngPixels = size_t{24} << 20;

// Every failure throws files::FileError naming the file, what was being done and why.

// Writes a width x height picture of indices 0..15; `palette` holds 16 0xAARRGGBB colours.
void WriteIndexedPng(const std::filesystem::path& path, int width, int height,
                     std::span<const uint8_t> indices, std::span<const uint32_t> palette);

// Writes 0xAARRGGBB pixels as an RGB PNG file (alpha dropped).
void WriteRgbPng(const std::filesystem::path& path, int width, int height,
                 std::span<const uint32_t> pixels);

// The same as PNG file bytes in memory, for the file at `path` that will hold them.
std::vector<uint8_t> EncodeIndexedPng(int width, int height, std::span<const uint8_t> indices,
                                      std::span<const uint32_t> palette,
                                      const std::filesystem::path& path);
std::vector<uint8_t> EncodeRgbPng(int width, int height, std::span<const uint32_t> pixels,
                                  const std::filesystem::path& path);

// A picture read from a PNG file: 0xAARRGGBB pixels (alpha as stored, 0xFF without one), and
// for palette files the indices and palette as stored.
struct PngPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  bool indexed = false;
  std::vector<uint8_t> indices;
  std::vector<uint32_t> palette;
};

// With `width` and `height` the picture must be that size: it is refused from its header,
// before a pixel is decoded, so a small file can't ask for a huge picture. So is any picture of
// more than kMostPngPixels.
PngPicture ReadPng(const std::filesystem::path& path, int width = 0, int height = 0);

}  // namespace image
