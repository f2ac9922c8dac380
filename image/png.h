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

// Writes a width x height picture of indices 0..15; `palette` holds 16 0xAARRGGBB colours.
// Returns an empty string on success, else one line naming the file and what went wrong.
std::string WriteIndexedPng(const std::filesystem::path& path, int width, int height,
                            std::span<const uint8_t> indices, std::span<const uint32_t> palette);

// Writes 0xAARRGGBB pixels as an RGB PNG file (alpha dropped).
std::string WriteRgbPng(const std::filesystem::path& path, int width, int height,
                        std::span<const uint32_t> pixels);

// The same as PNG file bytes in memory; on failure `problem` says why and the bytes are empty.
std::vector<uint8_t> EncodeIndexedPng(int width, int height, std::span<const uint8_t> indices,
                                      std::span<const uint32_t> palette, std::string& problem);
std::vector<uint8_t> EncodeRgbPng(int width, int height, std::span<const uint32_t> pixels,
                                  std::string& problem);

// A picture read from a PNG file: 0xAARRGGBB pixels (alpha as stored, 0xFF without one), and
// for palette files the indices and palette as stored.
struct PngPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  bool indexed = false;
  std::vector<uint8_t> indices;
  std::vector<uint32_t> palette;
};

// Returns an empty string on success, else one line naming the file and what went wrong. With
// `width` and `height` the picture must be that size: it is refused from its header, before a
// pixel is decoded, so a small file can't ask for a huge picture.
std::string ReadPng(const std::filesystem::path& path, PngPicture& picture, int width = 0,
                    int height = 0);

}  // namespace image
