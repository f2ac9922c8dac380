/*
 * Keeps the program's heap blocks in a map from block to size, with a total held within the limit,
 * and collects its console text, echoing it to the host's output when asked.
 */
#include "platform/run_time_records.h"

#include <cstdio>
#include <string>

namespace platform {

RunTime::~RunTime() {
  for (auto& [block, bytes] : blocks_) delete[] block;
}

uint8_t* RunTime::Take(uint32_t bytes) {
  // Subtracting from the limit avoids overflow: with a limit of 100 and 90 in use, 11 bytes fail.
  if (bytes > heapLimit_ - inUse_) return nullptr;
  // A zero-byte request still gets a distinct zeroed block, so it can be a key in the map.
  auto* block = new uint8_t[bytes == 0 ? 1 : bytes]();
  blocks_[block] = bytes;
  inUse_ += bytes;
  return block;
}

void RunTime::GiveBack(uint8_t* block, uint32_t bytes) {
  const auto found = blocks_.find(block);
  // A block never taken is recorded and not deleted.
  if (found == blocks_.end()) {
    faults_.push_back("a block of " + std::to_string(bytes) +
                      " bytes given back that was never taken");
    return;
  }
  if (found->second != bytes) {
    faults_.push_back("a block of " + std::to_string(found->second) + " bytes given back as " +
                      std::to_string(bytes) + " bytes");
  }
  // The size it was taken with is subtracted, so the total stays right even when the size given
  // differs.
  inUse_ -= found->second;
  delete[] block;
  blocks_.erase(found);
}

void RunTime::WriteOut(std::string_view text) {
  out_ += text;
  if (echo_) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

void RunTime::WriteErr(std::string_view text) {
  err_ += text;
  if (echo_) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
}

}  // namespace platform
