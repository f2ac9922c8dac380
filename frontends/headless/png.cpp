#include "frontends/headless/png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace frontend {

std::string WriteIndexedPng(const std::filesystem::path& path, int width, int height,
                            std::span<const uint8_t> indices, std::span<const uint32_t> palette) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return "can't write " + path.string();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "out of memory writing " + path.string();
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "libpng failed writing " + path.string();
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[16];
  for (int i = 0; i < 16; ++i) {
    colours[i] = {static_cast<png_byte>(palette[i] >> 16), static_cast<png_byte>(palette[i] >> 8),
                  static_cast<png_byte>(palette[i])};
  }
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  std::vector<png_byte> row((width + 1) / 2);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; x += 2) {
      const uint8_t left = indices[y * width + x] & 0x0F;
      const uint8_t right = x + 1 < width ? indices[y * width + x + 1] & 0x0F : 0;
      row[x / 2] = static_cast<png_byte>(left << 4 | right);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0) return "can't write " + path.string();
  return {};
}

}  // namespace frontend
