/*
 * Escapes text for HTML, JSON or a JavaScript string, and fills @NAME@ placeholders in a template.
 * All three escapers share ForEachCharacter's walk, which passes each valid UTF-8 character with
 * its own bytes and an invalid sequence with none, so each escaper replaces the latter whole; Fill
 * picks EscapeHtml or EscapeScript by language and never rescans what it inserts.
 */
#include "tools/shelf/fill.h"

#include <cstdint>

#include "authoring/strict_utf8.h"

namespace shelf {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Calls `each(code point, its bytes)` for every character; an invalid sequence comes as
// U+FFFD with no bytes.
template <typename Each>
void ForEachCharacter(std::string_view text, Each each) {
  for (size_t at = 0; at < text.size();) {
    const size_t from = at;
    bool valid = true;
    const uint32_t c = authoring::NextCodePoint(text, at, valid);
    if (valid) {
      each(c, text.substr(from, at - from));
    } else {
      each(0xFFFD, std::string_view());
    }
  }
}

bool IsControl(uint32_t c) {
  return c < 0x20 || c == 0x7F;
}

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
  std::string out;
  // An eighth more room for the longer entity references.
  out.reserve(text.size() + text.size() / 8);
  ForEachCharacter(text, [&](uint32_t c, std::string_view bytes) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        // Tab and line end pass through here, where HTML text keeps them; the JSON and script
        // escapers replace every control character.
        if (bytes.empty() || (IsControl(c) && c != '\t' && c != '\n')) {
          out += kReplacement;
        } else {
          out += bytes;
        }
    }
  });
  return out;
}

std::string EscapeJson(std::string_view text) {
  std::string out = "\"";
  ForEachCharacter(text, [&](uint32_t c, std::string_view bytes) {
    if (bytes.empty() || IsControl(c)) {
      out += "\\ufffd";
      return;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += bytes;
  });
  return out + "\"";
}

std::string EscapeScript(std::string_view text) {
  std::string out;
  ForEachCharacter(text, [&](uint32_t c, std::string_view bytes) {
    if (bytes.empty() || IsControl(c)) {
      out += "\\ufffd";
    } else if (c == '\\' || c == '\'' || c == '"') {
      out += '\\';
      out += bytes;
    } else if (c == '<') {
      // Writing \x3c keeps a value from spelling </script> and closing the element it sits in.
      out += "\\x3c";
    } else if (c == 0x2028 || c == 0x2029) {
      out += c == 0x2028 ? "\\u2028" : "\\u2029";
    } else {
      out += bytes;
    }
  });
  return out;
}

std::string Fill(std::string_view text, const Values& values, Language language) {
  std::string out;
  out.reserve(text.size() * 2);
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find('@', at);
    if (open == std::string_view::npos) break;
    size_t close = open + 1;
    while (close < text.size() && IsNameCharacter(text[close])) ++close;
    if (close == open + 1 || close == text.size() || text[close] != '@') {
      out.append(text, at, open + 1 - at);  // an @ that begins no placeholder
      at = open + 1;
      continue;
    }
    out.append(text, at, open - at);
    const std::string_view name = text.substr(open + 1, close - open - 1);
    // Values compares with std::less<>, so a string_view finds its key without building a string.
    const auto value = values.find(name);
    if (value == values.end()) {
      throw std::logic_error("the template's @" + std::string(name) + "@ has no value");
    }
    if (const Raw* raw = std::get_if<Raw>(&value->second)) {
      out += raw->text;
    } else {
      const std::string& plain = std::get<std::string>(value->second);
      out += language == Language::kHtml ? EscapeHtml(plain) : EscapeScript(plain);
    }
    // The scan resumes past the closing @, so text a value brings in is never taken for a
    // placeholder.
    at = close + 1;
  }
  out.append(text, at);
  return out;
}

}  // namespace shelf
