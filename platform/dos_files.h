#pragma once
// DOS file services as the run time uses them: open an existing file in the current directory
// for reading, ask its size, set an absolute position, read, close. Errors are DOS error
// numbers, made from the host's errors. Sizes and positions are 64-bit, so a file of any size
// is measured and read where asked; a file is as long as its size says, so one that reports
// 0 bytes (a /proc file) reads as empty whatever the kernel would give.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace dos_error {
inline constexpr uint16_t kNone = 0;
inline constexpr uint16_t kFileNotFound = 2;
inline constexpr uint16_t kPathNotFound = 3;
inline constexpr uint16_t kTooManyOpenFiles = 4;
inline constexpr uint16_t kAccessDenied = 5;
inline constexpr uint16_t kInvalidHandle = 6;
inline constexpr uint16_t kReadPastEnd = 100;  // the run time's "disk read error": a short read
inline constexpr uint16_t kWriteProtected = 150;
inline constexpr uint16_t kDriveNotReady = 152;
inline constexpr uint16_t kDataError = 154;
inline constexpr uint16_t kHardwareFailure = 162;
}  // namespace dos_error

struct DosResult {
  uint16_t error = dos_error::kNone;
  uint64_t value = 0;
};

class DosFiles {
 public:
  DosFiles(std::filesystem::path currentDirectory, int maxHandles)
      : currentDirectory_(std::move(currentDirectory)), maxHandles_(maxHandles) {}
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  // From now on `name` opens the host file at `hostPath` instead of the one in the current
  // directory.
  void MapName(std::string name, std::filesystem::path hostPath);
  DosResult Open(std::string_view name);
  DosResult Size(uint16_t handle);
  // Positions past the end are legal, as in DOS; a read there comes back short.
  DosResult Seek(uint16_t handle, uint64_t position);
  // Reads at most up to the file's size from the handle's position.
  DosResult Read(uint16_t handle, uint8_t* destination, uint32_t count);
  DosResult Close(uint16_t handle);

  int OpenCount() const;
  static uint16_t ErrorFromErrno(int error);

 private:
  struct Handle {
    int fd = -1;  // -1 where the handle is free
    uint64_t position = 0;
  };
  Handle* Find(uint16_t handle);

  std::filesystem::path currentDirectory_;
  std::map<std::string, std::filesystem::path, std::less<>> mapped_;
  int maxHandles_;
  std::vector<Handle> handles_;
};

}  // namespace platform
