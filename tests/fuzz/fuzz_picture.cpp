// The picture decoder on any stream: it reads only the bytes it was given and writes only
// inside the four planes' 38,400 displayed bytes; and the tools' decoder, on the same stream,
// gives the same four planes and consumes the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "authoring/picture_encoder.h"
#include "container/picture_decoder.h"
#include "platform/machine_internals.h"
#include "screen/vga.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65535) return 0;  // a stream is read into one 16-bit-addressed buffer
  static fuzz::QuietMachine quiet;
  static PlaneSet planes;         // static: a fresh 150 KB on the stack costs more than decoding
  SetVideoMode(kMode640x480x16);  // clears the planes
  const std::span<const uint8_t> stream(data, size);
  const uint32_t consumed = DecodePicture(stream);
  fuzz::Require(consumed <= size, "the decoder went past its stream");
  fuzz::Require(quiet.TheMachine().OffscreenWrites() == 0, "a write landed outside the planes");

  planes = {};
  uint32_t toolConsumed = 0;
  DecodeToPlanes(stream, planes, &toolConsumed);
  fuzz::Require(toolConsumed == consumed, "the two decoders consumed different bytes");
  const auto& shown = platform::MachineInternals(quiet.TheMachine()).memory.planes;
  for (int k = 0; k < 4; ++k) {
    fuzz::Require(std::equal(planes[k].begin(), planes[k].end(), shown[k].begin()),
                  "the two decoders gave different planes");
  }
  return 0;
}
