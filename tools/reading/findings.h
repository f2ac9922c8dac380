#pragma once
// Problems found in an issue's sources or data, each one line ready to print, and the caps on
// what the tools read of any file.
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "authoring/text_encoding.h"
#include "files/file_io.h"

namespace tools {

// The most the tool reads of one file: an issue is a few hundred KB, a text a few KB.
inline constexpr size_t kMostContainerBytes = 64 * files::kMiB;
inline constexpr size_t kMostTextBytes = 16 * files::kMiB;
// The most of an encoded text kept for check's report: more than any block can be.
inline constexpr size_t kMostKeptTextBytes = 64 * 1024;

// "WHERE: error: WHAT" or "WHERE: warning: WHAT".
struct Findings {
  std::vector<std::string> errors, warnings;
  // A file's problems past the first 100 are counted, not listed: one line each says how many.
  std::vector<std::string> unlisted;
  size_t unlistedErrors = 0, unlistedWarnings = 0;
  bool HasErrors() const { return !errors.empty() || unlistedErrors > 0; }
  std::vector<std::string> notes;  // what was done for the author: "WHERE: note: WHAT"
  void Print(std::ostream& to) const;
  // "2 errors, 1 warning"
  std::string Summary() const;
};

// A text's problem, as an error or a warning by its severity, named for `source`.
void AddProblem(Findings& findings, const std::string& source,
                const authoring::TextProblem& problem);

// The name of block n's file in a source folder: contents.txt, articles/NN.txt.
std::string BlockFile(int n);

// Why a contents block with `entries` entries can't be read: "the contents hold 30 entries ...".
std::string EntriesProblem(int entries);

}  // namespace tools
