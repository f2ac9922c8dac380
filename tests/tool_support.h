#pragma once
// Running zintool from the tests as its command line runs it, and the files it works on.
#include <cstdint>
#include <filesystem>
#include <functional>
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

// A PNG file made chunk by chunk, for files no PNG writer makes (huge, or with indices past
// their palette): `row(y)` gives row y's filter byte and pixels; rows are compressed as they
// come, so a huge picture costs little memory.
std::string PngFile(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType,
                    const std::string& palette, const std::function<std::string(uint32_t)>& row);

// The whole of a file ("" when it can't be read).
std::string Slurp(const std::filesystem::path& path);

}  // namespace testing_support
