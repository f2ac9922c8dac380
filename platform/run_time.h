#pragma once
// The language run time the program is written against: heap blocks taken and given back with
// their size, console output, file steps that end the program with a run-time error when they
// fail, and the program's end with an exit code.
//
// The records these calls keep (heap blocks, console text) are the machine's
// (run_time_records.h); the calls reach them through the machine that runs the program.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kHeapOverflow = 203;

// Thrown to end the program; the run (run.h) catches it and takes the exit code.
struct ProgramEnd {
  int exitCode;
  bool runError = false;  // a run-time error, whose line is on the error output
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
