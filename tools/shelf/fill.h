#pragma once
// The shelf's files are templates (tools/shelf/templates/, embedded at build time): text with
// @NAME@ placeholders (NAME of capitals, digits and _), filled by Fill. A value is escaped for
// where the template stands unless it is Raw: markup or code the shelf made itself, its own
// parts already escaped.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace shelf {

// Text for HTML content or a quoted attribute: & < > " ' as references; bytes that are not
// UTF-8, and control characters but tab and line end, as U+FFFD.
std::string EscapeHtml(std::string_view text);
// Text as a JSON string, quoted; bytes that are not UTF-8 and control characters as U+FFFD.
std::string EscapeJson(std::string_view text);
// Text for the inside of a JavaScript string in either quotes: \ ' " < and line ends as escapes,
// bytes that are not UTF-8 and control characters as U+FFFD.
std::string EscapeScript(std::string_view text);

struct Raw {
  std::string text;
};
using Value = std::variant<std::string, Raw>;
using Values = std::map<std::string, Value, std::less<>>;

enum class Language { kHtml, kScript };

// The template with each placeholder replaced by its value, escaped for `language`. A
// placeholder without a value is a fault of the template: std::logic_error naming it. Values
// the template does not name are left unused.
std::string Fill(std::string_view text, const Values& values, Language language);

}  // namespace shelf
