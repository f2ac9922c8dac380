#pragma once
// What the reader says after the program's own "Runtime error NNN at PLACE." when the error is
// about the issue's file: why, in words, naming the file.
#include <string>

#include "frontends/sdl/issue_search.h"

namespace frontend {

// A line for errors 2 (file not found) and 100 (read past the file's end), naming the file and
// its size; empty for any other exit code.
std::string WhyTheReaderEnded(int exitCode, const IssueSearch& search);

}  // namespace frontend
