#pragma once
// The language run time the program is written against: heap blocks taken and given back with
// their size, console output, file steps that end the program with a run-time error when they
// fail, and the program's end with an exit code.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

inline constexpr int kHeapOverflow = 203;

// Thrown to end the program; the run (run.h) catches it and takes the exit code.
struct ProgramEnd {
  int exitCode;
  bool runError = false;  // a run-time error, whose line is on the error output
};

// The run time's own records, kept by the machine.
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

// What the program calls.
using FileHandle = uint16_t;

// Where a run-time call came from: the calling procedure, as the compiler names it.
struct Here {
  const char* function = "";
  static constexpr Here current(const char* caller = __builtin_FUNCTION()) { return {caller}; }
};

uint8_t* GetMem(uint16_t bytes, Here here = Here::current());
void FreeMem(uint8_t* block, uint16_t bytes);
void WriteLine(std::string_view text);
[[noreturn]] void Halt(int exitCode);
// Writes "Runtime error NNN at PLACE." and ends the program with NNN as its exit code.
[[noreturn]] void RunError(int code, Here here = Here::current());

FileHandle OpenFile(std::string_view name, Here here = Here::current());
// Sizes and positions are 64-bit: a file of any size is measured and read where asked.
int64_t FileSize(FileHandle file, Here here = Here::current());
void SeekFile(FileHandle file, int64_t position, Here here = Here::current());
void ReadFile(FileHandle file, std::span<uint8_t> into, Here here = Here::current());
void CloseFile(FileHandle file, Here here = Here::current());

// The procedure a call came from, as the error line names it.
std::string PlaceName(const Here& here);

}  // namespace platform
