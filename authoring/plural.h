#pragma once
#include <cstddef>
#include <string>

namespace authoring {

// "1 warning", "2 warnings".
inline std::string Count(size_t n, const std::string& singular, const std::string& plural = {}) {
  return std::to_string(n) + " " + (n == 1 ? singular : plural.empty() ? singular + "s" : plural);
}

}  // namespace authoring
