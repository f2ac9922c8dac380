/*
 * Picks the words for the file-not-found and read-past-end errors from the issue search's outcome
 * and the file's size on disk.
 */
#include "frontends/sdl/end_message.h"

#include <filesystem>

#include "container/layout.h"
#include "frontends/short_issue.h"
#include "platform/dos_files.h"

namespace frontend {

std::string WhyTheReaderEnded(int exitCode, const IssueSearch& search) {
  const std::string file = search.issue.string();
  if (exitCode == platform::dos_error::kFileNotFound) {
    // Either no candidate was found, and each place tried is listed, or the file that was found
    // has since gone.
    if (!search.found) {
      std::string places;
      for (const std::string& place : search.tried) places += (places.empty() ? "" : ", ") + place;
      return "can't open an issue: tried " + places;
    }
    return file + " was not found: it went away after the reader found it";
  }
  if (exitCode != platform::dos_error::kReadPastEnd) return {};
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(search.issue, error);
  if (error) return file + " could not be read to its end: " + error.message();
  // A file shorter than one issue's data gets the short-issue line.
  if (size < static_cast<uintmax_t>(kDataBytes)) return ShortIssueLine(file, size);
  return file + " (" + BytesOf(size) + ") ended before the reader had read an issue's data from it";
}

}  // namespace frontend
