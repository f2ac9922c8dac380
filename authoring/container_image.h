#pragma once
// Building a container in memory: any executable bytes, then the two picture streams padded to
// their regions, then the 32 text blocks at their exact block-table lengths.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "container/layout.h"

struct IssueData {
  std::vector<uint8_t> introStream;
  std::vector<uint8_t> mainStream;
  std::array<std::string, kBlockCount> blocks;  // each exactly its block-table length
};

// The 145,577 data bytes. Throws std::invalid_argument when a stream is longer than its region
// or a block is not exactly its length.
std::vector<uint8_t> BuildData(const IssueData& issue);
std::vector<uint8_t> BuildContainer(std::span<const uint8_t> executable, const IssueData& issue);

// The issue's data: the container's last 145,577 bytes. Throws std::invalid_argument when the
// file is shorter than that.
std::span<const uint8_t> DataTail(std::span<const uint8_t> container);
// Splits the data tail of a container into its parts; the streams come back at their full
// region lengths. Throws std::invalid_argument when the file is shorter than the data.
IssueData SplitContainer(std::span<const uint8_t> container);
// The same for any bytes: nothing, and why in `problem`, when they are shorter than the data.
std::optional<IssueData> TrySplitContainer(std::span<const uint8_t> container,
                                           std::string& problem);

// Pads a block to `length` with spaces at the end of its last line (before a final CR LF),
// which shows nothing. Throws std::invalid_argument when the text is already longer.
std::string PadLastLine(std::string text, uint16_t length);
