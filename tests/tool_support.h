#pragma once
// Running zintool from the tests as its command line runs it, and the files it works on.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace testing_support {

struct ToolRun {
  int code;
  std::string out, err;
};

// zintool with these arguments (without the program name).
ToolRun Zintool(const std::vector<std::string>& args);

// A stand-in for the native reader: an executable's header and the reader's mark, 3000 bytes.
std::filesystem::path MakeReader(const TempDir& dir);

// The whole of a file ("" when it can't be read).
std::string Slurp(const std::filesystem::path& path);

}  // namespace testing_support
