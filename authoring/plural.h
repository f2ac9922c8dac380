#pragma once
// Numbers in words for the author: counts with their nouns, and large numbers grouped.
#include <cstddef>
#include <string>

namespace authoring {

// "1 warning", "2 warnings".
inline std::string Count(size_t n, const std::string& singular, const std::string& plural = {}) {
  return std::to_string(n) + " " + (n == 1 ? singular : plural.empty() ? singular + "s" : plural);
}

// 16777116 as "16,777,116".
inline std::string Thousands(size_t n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace authoring
