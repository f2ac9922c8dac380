/*
 * Reads the picture streams and the text blocks from the tail of the container, whose regions lie
 * at fixed distances back from the file's end. LoadPicture blanks the first 64 DAC entries, reads
 * one stream into a temporary heap buffer and decodes it into the planes. LoadTextBlocks keeps
 * each block in its own heap buffer until ReleaseTextBlocks frees them with the same lengths.
 */
#include "container/container.h"

#include <span>

#include "container/picture_decoder.h"
#include "platform/run_time.h"
#include "screen/vga.h"

std::array<uint8_t*, kBlockCount> textBlocks{};

void LoadPicture(std::string_view name) {
  for (int entry = 0; entry < 64; ++entry) SetDacEntry(static_cast<uint8_t>(entry), 0, 0, 0);
  const platform::FileHandle file = platform::OpenFile(kContainerName);
  // Two separate tests, as two names select two regions; any other name reads nothing.
  uint16_t streamBytes = 0;
  if (name == kIntroPictureName) {
    platform::SeekFile(file, platform::FileSize(file) - kIntroDistance);
    streamBytes = kIntroRegionBytes;
  }
  if (name == kMainPictureName) {
    platform::SeekFile(file, platform::FileSize(file) - kMainDistance);
    streamBytes = kMainRegionBytes;
  }
  uint8_t* buffer = platform::GetMem(streamBytes);
  platform::ReadFile(file, std::span(buffer, streamBytes));
  DecodePicture(std::span<const uint8_t>(buffer, streamBytes));
  platform::FreeMem(buffer, streamBytes);
  platform::CloseFile(file);
}

void LoadTextBlocks() {
  const platform::FileHandle file = platform::OpenFile(kContainerName);
  platform::SeekFile(file, platform::FileSize(file) - kTextDistance);
  // The blocks lie back to back in table order, so each read goes on where the one before ended,
  // with no seek between them.
  for (int n = 0; n < kBlockCount; ++n) {
    textBlocks[n] = platform::GetMem(kBlockTable[n]);
    platform::ReadFile(file, std::span(textBlocks[n], kBlockTable[n]));
  }
  platform::CloseFile(file);
}

void ReleaseTextBlocks() {
  for (int n = 0; n < kBlockCount; ++n) platform::FreeMem(textBlocks[n], kBlockTable[n]);
}
