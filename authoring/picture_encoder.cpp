/*
 * Encodes the four planes one after another as literal bytes and three-byte runs (escape, count,
 * value), and decodes such a stream back.
 */
#include "authoring/picture_encoder.h"

#include "container/picture_decoder.h"

std::vector<uint8_t> EncodePicture(const PlaneSet& planes) {
  std::vector<uint8_t> stream;
  for (const auto& plane : planes) {
    size_t i = 0;
    while (i < plane.size()) {
      const uint8_t value = plane[i];
      size_t run = 1;
      while (i + run < plane.size() && run < 255 && plane[i + run] == value) ++run;
      // A byte equal to kRunEscape is always written as a run, even a run of one. A literal never
      // looks like a run's start to the decoder.
      if (run >= 4 || value == kRunEscape) {
        stream.insert(stream.end(), {kRunEscape, static_cast<uint8_t>(run), value});
        i += run;
      } else {
        stream.push_back(value);
        i += 1;
      }
    }
  }
  return stream;
}

bool DecodeToPlanes(std::span<const uint8_t> stream, PlaneSet& planes, uint32_t* consumed) {
  size_t in = 0;
  bool ok = true;
  for (auto& plane : planes) {
    size_t out = 0;
    while (out < plane.size()) {
      if (in >= stream.size()) {
        ok = false;
        break;
      }
      if (stream[in] == kRunEscape) {
        // A run needs three bytes. A cut-off header marks the whole stream as read and fails.
        if (in + 2 >= stream.size()) {
          in = stream.size();
          ok = false;
          break;
        }
        const uint8_t count = stream[in + 1];
        // An overlong run still fills what the plane can take, but the result is false.
        if (out + count > plane.size()) ok = false;
        for (int n = 0; n < count && out < plane.size(); ++n) plane[out++] = stream[in + 2];
        in += 3;
      } else {
        plane[out++] = stream[in++];
      }
    }
  }
  // When the stream ends early, each remaining plane stops at once. `in` is then the stream's full
  // length.
  if (consumed) *consumed = static_cast<uint32_t>(in);
  return ok;
}
