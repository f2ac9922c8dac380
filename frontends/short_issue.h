#pragma once
// What a front end says below the program's "Runtime error 100" when the issue's file is
// shorter than an issue's data: the window and the page word it alike.
#include <cstdint>
#include <string>

#include "container/layout.h"

namespace frontend {

// 145577 as "145,577".
inline std::string Grouped(uintmax_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

inline std::string BytesOf(uintmax_t size) {
  return Grouped(size) + (size == 1 ? " byte" : " bytes");
}

// "FILE is N bytes, shorter than an issue ..." for a file of `size` < kDataBytes bytes.
inline std::string ShortIssueLine(const std::string& file, uintmax_t size) {
  return file + " is " + BytesOf(size) + ", shorter than an issue (its data alone are " +
         Grouped(kDataBytes) + " bytes): not an issue, or one cut short";
}

}  // namespace frontend
