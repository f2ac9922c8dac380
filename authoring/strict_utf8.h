#pragma once
// Reading UTF-8 as authors' texts must be written: strictly, naming each invalid sequence.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace authoring {

// Decodes one UTF-8 character at `at`; returns its code point and moves `at` past it. Only the
// shortest form of a scalar value is valid: overlong forms, surrogates, code points above
// U+10FFFF and cut sequences are not. An invalid sequence is taken as far as it could still
// have been valid (at least one byte), so each fault is one problem.
uint32_t NextCodePoint(std::string_view text, size_t& at, bool& valid);

// Bytes as a message shows them: printable ASCII as it is, anything else as \xHH.
std::string Escaped(std::string_view bytes);

}  // namespace authoring
