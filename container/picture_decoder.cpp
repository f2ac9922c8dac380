#include "container/picture_decoder.h"

#include "screen/vga.h"

uint32_t DecodePicture(std::span<const uint8_t> stream) {
  uint32_t in = 0;  // runs on from plane to plane
  for (int plane = 0; plane < 4; ++plane) {
    SetMapMask(static_cast<uint8_t>(1 << plane));
    uint16_t out = 0;
    while (out < kPlaneBytes && in < stream.size()) {
      if (stream[in] == kRunEscape) {
        if (in + 2 >= stream.size()) {
          in = static_cast<uint32_t>(stream.size());  // a run cut off by the end of the stream
          break;
        }
        const uint8_t count = stream[in + 1];
        const uint8_t value = stream[in + 2];
        for (int i = 0; i < count && out < kPlaneBytes; ++i) WriteVideoByte(out++, value);
        in += 3;
      } else {
        WriteVideoByte(out++, stream[in]);
        in += 1;
      }
    }
  }
  return in;
}
