/*
 * Decodes UTF-8 one character at a time under strict rules, and renders raw bytes printably for
 * messages. NextCodePoint narrows the range allowed for the second byte according to the lead
 * byte, so overlong forms, surrogates and values past U+10FFFF stop at that byte.
 */
#include "authoring/strict_utf8.h"

#include <cstdio>

namespace authoring {

// `at` must be below text.size(), since text[at] is read first.
uint32_t NextCodePoint(std::string_view text, size_t& at, bool& valid) {
  const auto first = static_cast<uint8_t>(text[at]);
  valid = true;
  if (first < 0x80) {
    ++at;
    return first;
  }
  size_t length = 0;
  uint32_t code = 0;
  uint8_t low = 0x80, high = 0xBF;  // the second byte's range; later bytes take 80..BF
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    code = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    code = first & 0x0F;
    if (first == 0xE0) low = 0xA0;   // below: overlong
    if (first == 0xED) high = 0x9F;  // above: surrogates
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    code = first & 0x07;
    if (first == 0xF0) low = 0x90;   // below: overlong
    if (first == 0xF4) high = 0x8F;  // above: past U+10FFFF
  } else {
    valid = false;
    ++at;
    return first;
  }
  size_t i = 1;
  for (; i < length && at + i < text.size(); ++i) {
    const auto next = static_cast<uint8_t>(text[at + i]);
    if (next < low || next > high) break;
    low = 0x80;
    high = 0xBF;
    code = code << 6 | (next & 0x3F);
  }
  // If a byte is out of range or the text ends, i falls short of length: at moves past only the
  // bytes read, and the next call starts at the byte that broke the sequence.
  valid = i == length;
  at += i;
  return code;
}

std::string Escaped(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    // A backslash is escaped as \x5C too, so every backslash in the output begins an escape.
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      shown += c;
      continue;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    shown += hex;
  }
  return shown;
}

}  // namespace authoring
