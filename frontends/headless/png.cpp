/*
 * Converts pictures to and from PNG files through libpng. The two writers pack pixels into
 * ready-made rows and hand them to WriteRows. WriteIndexedPng packs 4-bit palette indices two to a
 * byte, and WriteRgbPng packs 8-bit red, green and blue triples. WriteRows writes to a ".part"
 * file beside the target and renames it into place only after a successful flush. ReadPng fills a
 * PngPicture: for a palette image it gives the indices and the palette together with the resolved
 * colours, and any other image is turned into 8-bit RGB. Each function returns an empty string on
 * success, or else a message naming the file. libpng reports its errors by jumping back to the
 * setjmp point.
 */
#include "frontends/headless/png.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace frontend {

namespace {

// Writes ready-made rows as a PNG file: to a temporary beside it, then renamed, so a failed
// write leaves nothing behind.
std::string WriteRows(const std::filesystem::path& path, int width, int height, int bitDepth,
                      int colourType, std::span<const uint32_t> palette,
                      const std::vector<png_byte>& bytes, size_t rowBytes) {
  // The ".part" file lies in the target's own folder, so the final rename never has to cross
  // folders.
  const std::filesystem::path temporary = path.string() + ".part";
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(temporary.c_str(), "wb"), &std::fclose);
  if (!file) return "can't write " + path.string();
  // With no error handlers given, libpng signals a failure by longjmp to png_jmpbuf, which is why
  // the setjmp below must come before any call that can fail.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::error_code ignored;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::filesystem::remove(temporary, ignored);
    return "out of memory writing " + path.string();
  }
  // setjmp returns nonzero when any later libpng call fails. The structs are then freed and the
  // partial file is removed, and the unique_ptr closes the file as this function returns.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::filesystem::remove(temporary, ignored);
    return "libpng failed writing " + path.string();
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               bitDepth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Each palette entry holds 0xRRGGBB in its low 24 bits, and the top byte is dropped. For
  // example, 0x00FF8000 becomes {0xFF, 0x80, 0x00}.
  std::vector<png_color> colours;
  for (uint32_t c : palette) {
    colours.push_back(
        {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
  }
  // A PLTE chunk is written only when there is a palette; the RGB writer passes an empty span.
  if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  png_write_info(png, info);
  // Row y starts rowBytes * y bytes into the packed buffer.
  for (int y = 0; y < height; ++y) png_write_row(png, bytes.data() + rowBytes * y);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The flush decides whether the data reached the file. The file is closed before the rename, and
  // the rename reports its failure through `ignored`.
  const bool written = std::fflush(file.get()) == 0;
  file.reset();
  if (written) std::filesystem::rename(temporary, path, ignored);
  // Both a failed flush and a failed rename remove the ".part" file, so the target is either the
  // new picture or left as it was.
  if (!written || ignored) {
    std::filesystem::remove(temporary, ignored);
    return "can't write " + path.string();
  }
  return {};
}

}  // namespace

std::string WriteIndexedPng(const std::filesystem::path& path, int width, int height,
                            std::span<const uint8_t> indices, std::span<const uint32_t> palette) {
  // Two indices go in a byte, so an odd width rounds up: a width of 5 gives 3 bytes per row, and
  // the last byte's low nibble is 0.
  const size_t rowBytes = static_cast<size_t>(width + 1) / 2;
  std::vector<png_byte> bytes(rowBytes * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; x += 2) {
      // Only the low 4 bits of each index are kept, and the left pixel takes the high nibble:
      // indices 3 and 10 give 0x3A.
      const uint8_t left = indices[y * width + x] & 0x0F;
      const uint8_t right = x + 1 < width ? indices[y * width + x + 1] & 0x0F : 0;
      bytes[rowBytes * y + x / 2] = static_cast<png_byte>(left << 4 | right);
    }
  }
  // At most 16 colours are written, the most a 4-bit index can reach.
  return WriteRows(path, width, height, 4, PNG_COLOR_TYPE_PALETTE,
                   palette.first(std::min<size_t>(16, palette.size())), bytes, rowBytes);
}

std::string WriteRgbPng(const std::filesystem::path& path, int width, int height,
                        std::span<const uint32_t> pixels) {
  // Three bytes per pixel with no padding between rows, so pixel i's bytes start at i * 3.
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  std::vector<png_byte> bytes(rowBytes * height);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    // Each pixel's top byte is ignored.
    bytes[i * 3] = static_cast<png_byte>(pixels[i] >> 16);
    bytes[i * 3 + 1] = static_cast<png_byte>(pixels[i] >> 8);
    bytes[i * 3 + 2] = static_cast<png_byte>(pixels[i]);
  }
  return WriteRows(path, width, height, 8, PNG_COLOR_TYPE_RGB, {}, bytes, rowBytes);
}

std::string ReadPng(const std::filesystem::path& path, PngPicture& picture) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return "can't open " + path.string();
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return "out of memory reading " + path.string();
  }
  std::vector<png_byte> raw;
  std::vector<png_bytep> rows;
  // This is reached from any failing libpng call below. The partly filled picture is left as it
  // stands.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return path.string() + " is not a PNG file libpng can read";
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  const int width = static_cast<int>(png_get_image_width(png, info));
  const int height = static_cast<int>(png_get_image_height(png, info));
  const int colourType = png_get_color_type(png, info);
  picture.width = width;
  picture.height = height;
  picture.indexed = colourType == PNG_COLOR_TYPE_PALETTE;
  if (picture.indexed) {
    png_colorp colours = nullptr;
    int count = 0;
    // Palette entries become opaque 0xFFRRGGBB values.
    png_get_PLTE(png, info, &colours, &count);
    picture.palette.clear();
    for (int i = 0; i < count; ++i) {
      picture.palette.push_back(0xFF000000u | colours[i].red << 16 | colours[i].green << 8 |
                                colours[i].blue);
    }
    // Packing spreads 1-, 2- and 4-bit indices out so that pixel x of a row is rows[y][x].
    png_set_packing(png);  // one index per byte
  } else {
    // Every other kind is turned into 8-bit RGB. Palettes and low-depth grey are expanded, 16-bit
    // samples cut to 8, grey copied to three channels and alpha dropped, so each pixel is three
    // bytes read below.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
  }
  // Interlaced files are also delivered as whole rows by png_read_image.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The row size is taken after png_read_update_info, so it is the size of the rows once the
  // transforms above are applied.
  const size_t rowBytes = png_get_rowbytes(png, info);
  raw.resize(rowBytes * height);
  rows.resize(height);
  for (int y = 0; y < height; ++y) rows[y] = raw.data() + rowBytes * y;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  // Every pixel starts as opaque black.
  picture.pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
  // indices are left empty for a picture without a palette.
  picture.indices.clear();
  if (picture.indexed) picture.indices.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(y) * width + x;
      if (picture.indexed) {
        const uint8_t index = rows[y][x];
        picture.indices[at] = index;
        // An index beyond the palette's end shows as opaque black.
        picture.pixels[at] = index < picture.palette.size() ? picture.palette[index] : 0xFF000000u;
      } else {
        const png_byte* p = rows[y] + x * 3;
        picture.pixels[at] = 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2];
      }
    }
  }
  return {};
}

}  // namespace frontend
