/*
 * Lays out and takes apart an issue's data: the intro stream zero-padded to its region, then the
 * main stream likewise, then each text block at exactly its block-table length. BuildContainer
 * appends that data to executable bytes. The split functions read it back from the file's last
 * kDataBytes bytes, whatever comes before them. Building then splitting returns the blocks
 * unchanged and the streams with their zero padding.
 */
#include "authoring/container_image.h"

#include <stdexcept>

std::vector<uint8_t> BuildData(const IssueData& issue) {
  if (issue.introStream.size() > kIntroRegionBytes) {
    throw std::invalid_argument("the intro picture's stream is " +
                                std::to_string(issue.introStream.size() - kIntroRegionBytes) +
                                " bytes longer than its region");
  }
  if (issue.mainStream.size() > kMainRegionBytes) {
    throw std::invalid_argument("the main-screen picture's stream is " +
                                std::to_string(issue.mainStream.size() - kMainRegionBytes) +
                                " bytes longer than its region");
  }
  std::vector<uint8_t> data;
  data.reserve(kDataBytes);
  data.insert(data.end(), issue.introStream.begin(), issue.introStream.end());
  // Zeros fill the rest of the region, so the main stream always starts at kIntroRegionBytes,
  // whatever the intro stream's length.
  data.resize(kIntroRegionBytes, 0);
  data.insert(data.end(), issue.mainStream.begin(), issue.mainStream.end());
  data.resize(kIntroRegionBytes + kMainRegionBytes, 0);
  for (int n = 0; n < kBlockCount; ++n) {
    // Splitting finds blocks at fixed table offsets, so a block off by even one byte would shift
    // every later one; lengths must match exactly, not merely fit.
    if (issue.blocks[n].size() != kBlockTable[n]) {
      throw std::invalid_argument("block " + std::to_string(n) + " is " +
                                  std::to_string(issue.blocks[n].size()) + " bytes, not " +
                                  std::to_string(kBlockTable[n]));
    }
    data.insert(data.end(), issue.blocks[n].begin(), issue.blocks[n].end());
  }
  return data;
}

std::vector<uint8_t> BuildContainer(std::span<const uint8_t> executable, const IssueData& issue) {
  std::vector<uint8_t> file(executable.begin(), executable.end());
  const std::vector<uint8_t> data = BuildData(issue);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

namespace {

std::string ShortProblem(size_t size) {
  return "the file is " + std::to_string(size) + " bytes, shorter than the " +
         std::to_string(kDataBytes) + " bytes of an issue's data";
}

}  // namespace

std::span<const uint8_t> DataTail(std::span<const uint8_t> container) {
  if (container.size() < static_cast<size_t>(kDataBytes)) {
    throw std::invalid_argument(ShortProblem(container.size()));
  }
  // The data is the tail, so anything before it, such as the executable, is ignored here.
  return container.subspan(container.size() - kDataBytes);
}

std::optional<IssueData> TrySplitContainer(std::span<const uint8_t> container,
                                           std::string& problem) {
  if (container.size() < static_cast<size_t>(kDataBytes)) {
    problem = ShortProblem(container.size());
    return std::nullopt;
  }
  // The size check above means SplitContainer's own check in DataTail cannot throw here.
  return SplitContainer(container);
}

IssueData SplitContainer(std::span<const uint8_t> container) {
  const auto data = DataTail(container);
  IssueData issue;
  issue.introStream.assign(data.begin(), data.begin() + kIntroRegionBytes);
  issue.mainStream.assign(data.begin() + kIntroRegionBytes,
                          data.begin() + kIntroRegionBytes + kMainRegionBytes);
  size_t offset = kIntroRegionBytes + kMainRegionBytes;
  for (int n = 0; n < kBlockCount; ++n) {
    issue.blocks[n].assign(reinterpret_cast<const char*>(data.data()) + offset, kBlockTable[n]);
    offset += kBlockTable[n];
  }
  return issue;
}

std::string PadLastLine(std::string text, uint16_t length) {
  if (text.size() > length) {
    throw std::invalid_argument("the text is " + std::to_string(text.size() - length) +
                                " bytes longer than its block");
  }
  const size_t missing = length - text.size();
  size_t at = text.size();
  // The spaces go before a final CR LF so they stay on the last line; for example "ab\r\n" padded
  // to 6 gives "ab  \r\n".
  if (at >= 2 && text[at - 2] == '\r' && text[at - 1] == '\n') at -= 2;
  text.insert(at, missing, ' ');
  return text;
}
