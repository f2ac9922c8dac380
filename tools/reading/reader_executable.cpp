/*
 * Finds and loads the native reader placed in front of an issue, accepting a file only when it
 * starts as an ELF executable and carries the reader's mark.
 */
#include "tools/reading/reader_executable.h"

#include <string_view>

#include "files/file_io.h"
#include "platform/reader_mark.h"
#include "tools/reading/findings.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

bool LooksLikeExecutable(std::span<const uint8_t> bytes) {
  // Two literals, because "\x7FELF" would read the hex escape on into the E and the F.
  constexpr std::string_view kElf =
      "\x7F"
      "ELF";
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return text.starts_with(kElf) && text.find(platform::kReaderMark) != std::string_view::npos;
}

}  // namespace

fs::path DefaultReader() {
  const fs::path folder = files::ThisProgram().parent_path();
  std::error_code error;
  for (const fs::path& candidate :
       {folder / "zintal-reader", folder.parent_path() / "zintal-reader"}) {
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  // With neither found, the install path is returned anyway, so the later read fails naming where
  // the reader was expected.
  return folder / "zintal-reader";
}

std::vector<uint8_t> ReadReader(const fs::path& path) {
  std::vector<uint8_t> bytes = files::ReadWhole(path, kMostContainerBytes);
  if (!LooksLikeExecutable(bytes)) {
    throw files::FileError(path, "use it as the reader",
                           "it is not the native reader executable (zintal-reader)");
  }
  return bytes;
}

}  // namespace tools
