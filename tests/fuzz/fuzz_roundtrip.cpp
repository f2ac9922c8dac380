// Any bytes that fit a block come back from the authoring text as the same bytes: the first
// byte chooses the block (its low five bits), the rest are the block's bytes; decoded to the
// text an author edits and encoded again, they must be what they were. A refusal is a fault too:
// extract writes that text, and pack must take it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "authoring/text_decoding.h"
#include "authoring/text_encoding.h"
#include "files/file_io.h"
#include "container/layout.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int block = data[0] & 31;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (bytes.size() > kBlockTable[block]) return 0;
  try {
    const authoring::EncodedText again =
        authoring::EncodeText(authoring::DecodeText(bytes, block), block);
    fuzz::Require(!again.HasErrors(), "a block's own text has errors");
    fuzz::Require(again.bytes == bytes, "a block's text does not encode to the same bytes");
  } catch (const files::FileError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    fuzz::Fail("a block's own text is refused");
  }
  return 0;
}
