#pragma once
// Where the reader finds its issue. The program always opens the fixed name zintal01.exe; the
// file services map that name to the file found here.
//
// An issue named on the command line is used as given. Without one: zintal01.exe in the current
// folder, as the program finds it itself; else the reader's own executable when it carries an
// issue behind its code (a packed zintal01.exe started from elsewhere); else the issue installed
// with the reader.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace frontend {

struct IssueSearch {
  // The file to map the fixed name to; empty to leave the name in the current folder.
  std::filesystem::path mapTo;
  // The file the program will open, for the window's title and error lines.
  std::filesystem::path issue;
  // Every place looked at, with why it was passed over.
  std::vector<std::string> tried;
  bool found = false;
};

IssueSearch FindIssue(const std::optional<std::filesystem::path>& given,
                      const std::filesystem::path& self, const std::filesystem::path& installed);

// Whether an executable carries an issue behind its code: at least the issue's data follow the
// end of its ELF image (the end of its section header table or of its last segment, whichever
// is further).
bool CarriesIssue(const std::filesystem::path& executable);

// Why a file can't be opened for reading as an issue ("no such file", "is a directory",
// "permission denied", ...); empty when it can.
std::string WhyUnopenable(const std::filesystem::path& path);

}  // namespace frontend
