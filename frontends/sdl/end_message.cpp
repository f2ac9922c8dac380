#include "frontends/sdl/end_message.h"

#include <filesystem>

#include "container/layout.h"

namespace frontend {

namespace {

constexpr int kFileNotFound = 2, kReadPastEnd = 100;

// 145577 as "145,577".
std::string Grouped(uintmax_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

}  // namespace

std::string WhyTheReaderEnded(int exitCode, const IssueSearch& search) {
  const std::string file = search.issue.string();
  if (exitCode == kFileNotFound) {
    if (!search.found) {
      std::string places;
      for (const std::string& place : search.tried) places += (places.empty() ? "" : ", ") + place;
      return "can't open an issue: tried " + places;
    }
    return file + " was not found: it went away after the reader found it";
  }
  if (exitCode != kReadPastEnd) return {};
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(search.issue, error);
  if (error) return file + " could not be read to its end: " + error.message();
  const std::string bytes = Grouped(size) + (size == 1 ? " byte" : " bytes");
  if (size < static_cast<uintmax_t>(kDataBytes)) {
    return file + " is " + bytes + ", shorter than an issue (its data alone are " +
           Grouped(kDataBytes) + " bytes): not an issue, or one cut short";
  }
  return file + " (" + bytes + ") ended before the reader had read an issue's data from it";
}

}  // namespace frontend
