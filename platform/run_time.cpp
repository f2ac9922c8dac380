/*
 * Carries out the run-time calls on the current machine's units: heap and console go to RunTime
 * and file steps to DosFiles, each leaving a trace record first. A failure goes through RunError,
 * which writes the error line and throws ProgramEnd, as Halt does with its exit code. Checked
 * gives every file step the same trace record and error check.
 */
#include "platform/run_time.h"

#include <cctype>
#include <string>

#include "platform/machine_internals.h"
#include "platform/reader_mark.h"

namespace platform {

const char* const readerMark = kReaderMark.data();

// "void Page::Draw(int)" keeps "void Page::Draw" and walks back over identifier characters to ':',
// giving "Draw". Without a '(' the whole name is scanned.
std::string PlaceName(const Here& here) {
  const std::string_view full = here.function;
  const size_t paren = full.find('(');
  const std::string_view head = full.substr(0, paren);
  size_t begin = head.size();
  while (begin > 0) {
    const char c = head[begin - 1];
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) break;
    --begin;
  }
  return std::string(head.substr(begin));
}

namespace {

MachineInternals Units() {
  return MachineInternals(CurrentMachine());
}

}  // namespace

uint8_t* GetMem(uint16_t bytes, Here here) {
  MachineInternals m(CurrentMachine());
  uint8_t* block = m.runTime.Take(bytes);
  // The request is traced even when it fails, with 203 as its result.
  m.trace.Record(TraceKind::kHeapTake, bytes, block ? 0 : kHeapOverflow);
  // RunError throws, so a null block never reaches the caller.
  if (!block) RunError(kHeapOverflow, here);
  return block;
}

void FreeMem(uint8_t* block, uint16_t bytes) {
  MachineInternals m(CurrentMachine());
  // A block given back with a size other than the one it was taken with is only recorded as a heap
  // fault.
  m.trace.Record(TraceKind::kHeapGiveBack, bytes);
  m.runTime.GiveBack(block, bytes);
}

void WriteLine(std::string_view text) {
  MachineInternals m(CurrentMachine());
  // The trace holds the text's length without the added newline.
  m.trace.Record(TraceKind::kConsole, static_cast<uint32_t>(text.size()));
  m.runTime.WriteOut(std::string(text) + "\n");
}

void Halt(int exitCode) {
  Units().trace.Record(TraceKind::kHalt, static_cast<uint32_t>(exitCode));
  throw ProgramEnd{exitCode};
}

void RunError(int code, Here here) {
  MachineInternals m(CurrentMachine());
  m.trace.Record(TraceKind::kRunError, static_cast<uint32_t>(code));
  // At least three digits, zero-filled (no printf: the page's code would carry all of it).
  std::string number = std::to_string(code);
  // 5 becomes "005" and 203 stays as it is; a negative code keeps its sign unpadded.
  if (code >= 0 && number.size() < 3) number.insert(0, 3 - number.size(), '0');
  m.runTime.WriteErr("Runtime error " + number + " at " + PlaceName(here) + ".\n");
  throw ProgramEnd{code, true};
}

namespace {

uint64_t Checked(TraceKind kind, DosResult result, uint32_t a, uint32_t b, const Here& here) {
  // Traced before the check, so a failing step's record carries its error.
  Units().trace.Record(kind, a, b, result.error);
  if (result.error != dos_error::kNone) RunError(result.error, here);
  return result.value;
}

}  // namespace

FileHandle OpenFile(std::string_view name, Here here) {
  return static_cast<FileHandle>(Checked(TraceKind::kFileOpen, Units().dos.Open(name), 0, 0, here));
}

int64_t FileSize(FileHandle file, Here here) {
  return static_cast<int64_t>(Checked(TraceKind::kFileSize, Units().dos.Size(file), file, 0, here));
}

void SeekFile(FileHandle file, int64_t position, Here here) {
  // DOS takes the position as an unsigned number: one before the start of the file lies far
  // past its end, where the next read comes back short.
  const auto where = static_cast<uint64_t>(position);
  // Only the low 32 bits of the position reach the trace.
  Checked(TraceKind::kFileSeek, Units().dos.Seek(file, where), file, static_cast<uint32_t>(where),
          here);
}

void ReadFile(FileHandle file, std::span<uint8_t> into, Here here) {
  const auto count = static_cast<uint32_t>(into.size());
  Checked(TraceKind::kFileRead, Units().dos.Read(file, into.data(), count), file, count, here);
}

void CloseFile(FileHandle file, Here here) {
  Checked(TraceKind::kFileClose, Units().dos.Close(file), file, 0, here);
}

}  // namespace platform
