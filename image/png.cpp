#include "image/png.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "files/file_output.h"

namespace image {

namespace {

// Any shape up to kMostPngPixels: a side may be as long as the whole count (the count itself
// is checked once the header is read).
constexpr png_uint_32 kMostSide = static_cast<png_uint_32>(kMostPngPixels);
// The most libpng may allocate for one chunk's data, and how many ancillary chunks it keeps:
// no chunk we read (a palette, its transparency) comes near it, and a chunk that claims
// gigabytes is refused before anything is allocated for it.
constexpr png_alloc_size_t kMostChunkBytes = 1 << 20;
constexpr png_uint_32 kMostChunks = 128;
// The one ancillary chunk a picture needs: a palette's transparency. Every other (texts, colour
// profiles, suggested palettes, any unknown one) is skipped unread, in small pieces, however
// long it claims to be: libpng's own limit does not hold for all of them.
constexpr png_byte kKept[] = {'t', 'R', 'N', 'S', '\0'};

struct Input {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

void ReadBytes(png_structp png, png_bytep out, size_t count) {
  auto* input = static_cast<Input*>(png_get_io_ptr(png));
  if (input->bytes.size() - input->at < count) png_error(png, "the file ends early");
  std::memcpy(out, input->bytes.data() + input->at, count);
  input->at += count;
}

void WriteBytes(png_structp png, png_bytep data, size_t count) {
  auto* output = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  output->insert(output->end(), data, data + count);
}

void Flush(png_structp) {}

// libpng's own message for the error that ended a run, kept for the caller.
void KeepMessage(png_structp png, png_const_charp message) {
  auto* kept = static_cast<std::string*>(png_get_error_ptr(png));
  if (kept) *kept = message;
  png_longjmp(png, 1);
}

void Quiet(png_structp, png_const_charp) {}

// PNG file bytes, or why there are none.
struct Encoded {
  std::vector<uint8_t> file;
  std::string problem;
};

std::vector<uint8_t> Checked(Encoded encoded, const std::filesystem::path& path) {
  if (!encoded.problem.empty()) throw files::FileError(path, "write", encoded.problem);
  return std::move(encoded.file);
}

// Encodes ready-made rows as PNG file bytes.
Encoded EncodeRows(int width, int height, int bitDepth, int colourType,
                   std::span<const uint32_t> palette, const std::vector<png_byte>& bytes,
                   size_t rowBytes) {
  std::string message;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, &KeepMessage, &Quiet);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return {{}, "out of memory"};
  }
  std::vector<uint8_t> file;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {{}, "libpng: " + message};
  }
  png_set_write_fn(png, &file, &WriteBytes, &Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               bitDepth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  for (uint32_t c : palette) {
    colours.push_back(
        {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
  }
  if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, bytes.data() + rowBytes * y);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return {std::move(file), {}};
}

std::vector<png_byte> IndexedRows(int width, int height, std::span<const uint8_t> indices,
                                  size_t rowBytes) {
  std::vector<png_byte> bytes(rowBytes * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; x += 2) {
      const uint8_t left = indices[y * width + x] & 0x0F;
      const uint8_t right = x + 1 < width ? indices[y * width + x + 1] & 0x0F : 0;
      bytes[rowBytes * y + x / 2] = static_cast<png_byte>(left << 4 | right);
    }
  }
  return bytes;
}

std::vector<png_byte> RgbRows(int width, int height, std::span<const uint32_t> pixels) {
  std::vector<png_byte> bytes(static_cast<size_t>(width) * 3 * height);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    bytes[i * 3] = static_cast<png_byte>(pixels[i] >> 16);
    bytes[i * 3 + 1] = static_cast<png_byte>(pixels[i] >> 8);
    bytes[i * 3 + 2] = static_cast<png_byte>(pixels[i]);
  }
  return bytes;
}

// Decodes a PNG file's bytes into `picture`; throws nothing, returns libpng's complaint or an
// empty string. The rows are read straight into the picture's own pixels (or indices), so a
// picture takes its one copy and no more.
std::string Decode(std::span<const uint8_t> bytes, PngPicture& picture, int wantWidth,
                   int wantHeight) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return "not a PNG file";
  std::string message;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, &KeepMessage, &Quiet);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return "out of memory";
  }
  Input input{bytes};
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return "the PNG file is broken (" + message + ")";
  }
  png_set_user_limits(png, kMostSide, kMostSide);
  png_set_chunk_malloc_max(png, kMostChunkBytes);
  png_set_chunk_cache_max(png, kMostChunks);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kKept, 1);
  png_set_read_fn(png, &input, &ReadBytes);
  png_read_info(png, info);
  const int width = static_cast<int>(png_get_image_width(png, info));
  const int height = static_cast<int>(png_get_image_height(png, info));
  const int colourType = png_get_color_type(png, info);
  // Nothing here that needs destroying: libpng's errors jump back past it to setjmp.
  const auto size = [&] { return std::to_string(width) + "x" + std::to_string(height); };
  if (wantWidth > 0 && (width != wantWidth || height != wantHeight)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return "the picture is " + size() + ", not " + std::to_string(wantWidth) + "x" +
           std::to_string(wantHeight);
  }
  const size_t count = static_cast<size_t>(width) * height;
  if (count > kMostPngPixels) {
    png_destroy_read_struct(&png, &info, nullptr);
    return "the picture is too large: " + size() + ", more than the 24 megapixels (" +
           std::to_string(kMostPngPixels) + " pixels) a picture may have; scale it down first";
  }
  picture.width = width;
  picture.height = height;
  picture.indexed = colourType == PNG_COLOR_TYPE_PALETTE;
  picture.palette.clear();
  picture.indices.clear();
  picture.pixels.clear();
  if (picture.indexed) {
    png_colorp colours = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &colours, &entries);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
      png_get_tRNS(png, info, &alphas, &alphaCount, nullptr);
    }
    for (int i = 0; i < entries; ++i) {
      const uint32_t alpha = i < alphaCount ? alphas[i] : 0xFF;
      picture.palette.push_back(alpha << 24 | colours[i].red << 16 | colours[i].green << 8 |
                                colours[i].blue);
    }
    png_set_packing(png);  // one index per byte
  } else {
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // B, G, R, A throughout
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Indexed rows are the indices; the others are the pixels' own bytes.
  png_bytep target = nullptr;
  if (picture.indexed) {
    picture.indices.resize(count);
    target = picture.indices.data();
  } else {
    picture.pixels.resize(count);
    target = reinterpret_cast<png_bytep>(picture.pixels.data());
  }
  const size_t rowBytes = png_get_rowbytes(png, info);
  if (rowBytes != static_cast<size_t>(width) * (picture.indexed ? 1 : 4)) {
    png_error(png, "rows of an unexpected layout");
  }
  rows.resize(height);
  for (int y = 0; y < height; ++y) rows[y] = target + rowBytes * y;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  if (picture.indexed) {
    picture.pixels.resize(count);
    for (size_t at = 0; at < count; ++at) {
      const uint8_t index = picture.indices[at];
      picture.pixels[at] = index < picture.palette.size() ? picture.palette[index] : 0xFF000000u;
    }
  } else if constexpr (std::endian::native != std::endian::little) {
    for (uint32_t& pixel : picture.pixels) {
      const auto* p = reinterpret_cast<const uint8_t*>(&pixel);
      pixel = uint32_t{p[3]} << 24 | p[2] << 16 | p[1] << 8 | p[0];
    }
  }
  return {};
}

}  // namespace

std::vector<uint8_t> EncodeIndexedPng(int width, int height, std::span<const uint8_t> indices,
                                      std::span<const uint32_t> palette,
                                      const std::filesystem::path& path) {
  const size_t rowBytes = static_cast<size_t>(width + 1) / 2;
  return Checked(EncodeRows(width, height, 4, PNG_COLOR_TYPE_PALETTE,
                            palette.first(std::min<size_t>(16, palette.size())),
                            IndexedRows(width, height, indices, rowBytes), rowBytes),
                 path);
}

std::vector<uint8_t> EncodeRgbPng(int width, int height, std::span<const uint32_t> pixels,
                                  const std::filesystem::path& path) {
  return Checked(EncodeRows(width, height, 8, PNG_COLOR_TYPE_RGB, {},
                            RgbRows(width, height, pixels), static_cast<size_t>(width) * 3),
                 path);
}

void WriteIndexedPng(const std::filesystem::path& path, int width, int height,
                     std::span<const uint8_t> indices, std::span<const uint32_t> palette) {
  files::WriteAtomically(path, EncodeIndexedPng(width, height, indices, palette, path));
}

void WriteRgbPng(const std::filesystem::path& path, int width, int height,
                 std::span<const uint32_t> pixels) {
  files::WriteAtomically(path, EncodeRgbPng(width, height, pixels, path));
}

PngPicture ReadPng(const std::filesystem::path& path, int width, int height) {
  const std::vector<uint8_t> bytes = files::ReadWhole(path, kMostPngBytes);
  PngPicture picture;
  if (const std::string problem = Decode(bytes, picture, width, height); !problem.empty()) {
    throw files::FileError(path, "read the picture", problem);
  }
  return picture;
}

}  // namespace image
