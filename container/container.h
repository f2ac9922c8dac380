#pragma once
// Loading from the container: a picture decoded into the planes, and the 32 text blocks kept
// in memory for the whole run.
#include <array>
#include <cstdint>
#include <string_view>

#include "container/layout.h"

// A loaded text block: its bytes, and its size from the block table.
struct TextBlock {
  const uint8_t* bytes;
  uint16_t size;
};

// Heap blocks of exactly their block-table lengths; block 0 is the contents, block n the
// article of contents entry n.
extern std::array<uint8_t*, kBlockCount> textBlocks;

inline TextBlock BlockOf(int n) {
  return {textBlocks[n], kBlockTable[n]};
}

void LoadPicture(std::string_view name);
void LoadTextBlocks();
void ReleaseTextBlocks();
