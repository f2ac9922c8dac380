// The picture decoder on any stream: it reads only the bytes it was given and writes only
// inside the four planes' 38,400 displayed bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "authoring/picture_encoder.h"
#include "container/picture_decoder.h"
#include "screen/vga.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65535) return 0;  // a stream is read into one 16-bit-addressed buffer
  static fuzz::QuietMachine quiet;
  SetVideoMode(kMode640x480x16);
  const std::span<const uint8_t> stream(data, size);
  const uint32_t consumed = DecodePicture(stream);
  fuzz::Require(consumed <= size, "the decoder went past its stream");
  fuzz::Require(quiet.machine->OffscreenWrites() == 0, "a write landed outside the planes");
  PlaneSet planes{};
  uint32_t toolConsumed = 0;
  DecodeToPlanes(stream, planes, &toolConsumed);
  fuzz::Require(toolConsumed <= size, "the tools' decoder went past its stream");
  return 0;
}
