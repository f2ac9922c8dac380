#pragma once
// The language run time's own records, kept by the machine: the heap blocks the program holds,
// with their sizes, within the heap's limit, and what it wrote to its console. The calls the
// program makes (run_time.h) keep them.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class RunTime {
 public:
  explicit RunTime(uint32_t heapBytes, bool echoConsole)
      : heapLimit_(heapBytes), echo_(echoConsole) {}
  ~RunTime();
  RunTime(const RunTime&) = delete;
  RunTime& operator=(const RunTime&) = delete;

  uint8_t* Take(uint32_t bytes);  // nullptr when the heap can't supply the block
  // Gives a block back; a size other than the one it was taken with is recorded as a fault.
  void GiveBack(uint8_t* block, uint32_t bytes);

  void WriteOut(std::string_view text);
  void WriteErr(std::string_view text);

  size_t BlocksInUse() const { return blocks_.size(); }
  const std::vector<std::string>& HeapFaults() const { return faults_; }
  const std::string& ConsoleOut() const { return out_; }
  const std::string& ConsoleErr() const { return err_; }

 private:
  uint32_t heapLimit_;
  bool echo_;
  uint32_t inUse_ = 0;
  std::unordered_map<uint8_t*, uint32_t> blocks_;
  std::vector<std::string> faults_;
  std::string out_, err_;
};

}  // namespace platform
