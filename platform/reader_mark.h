#pragma once
// A string every executable built on this machine carries, so the tools can tell our reader from
// any other file before they put an issue behind it.
#include <string_view>

namespace platform {

inline constexpr std::string_view kReaderMark = "zintal native reader; an issue's data follow";

// The mark's place in the executable (defined with the run time, which every reader links).
extern const char* const readerMark;

}  // namespace platform
