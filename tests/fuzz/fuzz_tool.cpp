// The authoring tool's readers: any text through the code page 437 conversion, padding and back;
// any bytes as a PNG file. Errors are files::FileError with a message, never a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "authoring/block_padding.h"
#include "authoring/text_decoding.h"
#include "authoring/text_encoding.h"
#include "files/file_io.h"
#include "image/png.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    static const std::filesystem::path png = fuzz::ScratchFolder() / "picture.png";
    std::ofstream(png, std::ios::binary | std::ios::trunc) << input;
    try {
      const image::PngPicture picture = image::ReadPng(png);
      fuzz::Require(picture.pixels.size() == static_cast<size_t>(picture.width) * picture.height,
                    "a picture's pixels don't match its size");
    } catch (const files::FileError&) {
      // refused: the fault is named
    }
    return 0;
  }
  const int block = data[0] >> 3 & 31;
  try {
    const authoring::EncodedText text = authoring::EncodeText(input, block);
    const uint16_t slot = 4000;
    if (text.bytes.size() <= slot) {
      std::string problem;
      const auto padded = authoring::PadBlock(text.bytes, block, slot, problem);
      fuzz::Require(!padded || padded->size() == slot, "padding missed its slot");
    }
    const std::string back = authoring::DecodeText(text.bytes, block);
    fuzz::Require(authoring::EncodeText(back, block).bytes == text.bytes,
                  "a text does not come back as the same bytes");
  } catch (const files::FileError&) {
    // a clear error for a bad text: what the tool is for
  }
  return 0;
}
