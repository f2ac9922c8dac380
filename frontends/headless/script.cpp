#include "frontends/headless/script.h"

#include <cctype>
#include <charconv>
#include <stdexcept>
#include <utility>

namespace frontend {

namespace {

struct NamedKey {
  std::string_view name;
  int code;
};

constexpr NamedKey kNamedKeys[] = {
    {"Esc", 0x01},    {"Enter", 0x1C},   {"Space", 0x39},  {"Tab", 0x0F},     {"Backspace", 0x0E},
    {"Up", 0xE048},   {"Down", 0xE050},  {"Left", 0xE04B}, {"Right", 0xE04D}, {"Home", 0xE047},
    {"End", 0xE04F},  {"PgUp", 0xE049},  {"PgDn", 0xE051}, {"KpUp", 0x48},    {"KpDown", 0x50},
    {"KpLeft", 0x4B}, {"KpRight", 0x4D}, {"F1", 0x3B},     {"F10", 0x44},
};

constexpr std::string_view kLetterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
constexpr int kLetterRowStart[] = {0x10, 0x1E, 0x2C};

int ParseNumber(std::string_view text, std::string_view step) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw std::invalid_argument("can't read the number in script step \"" + std::string(step) +
                                "\"");
  }
  return value;
}

int RequireKey(std::string_view name, std::string_view step) {
  const int code = KeyCodeByName(name);
  if (code < 0) {
    throw std::invalid_argument("unknown key \"" + std::string(name) + "\" in script step \"" +
                                std::string(step) + "\"");
  }
  return code;
}

}  // namespace

int KeyCodeByName(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.name == name) return key.code;
  }
  if (name.size() == 1) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    if (c >= '1' && c <= '9') return 0x02 + (c - '1');
    if (c == '0') return 0x0B;
    for (int row = 0; row < 3; ++row) {
      const size_t at = kLetterRows[row].find(c);
      if (at != std::string_view::npos) return kLetterRowStart[row] + static_cast<int>(at);
    }
  }
  return -1;
}

ScriptEvent KeyDown(int code, ScriptEvent::When when, uint64_t frames) {
  return {ScriptEvent::Kind::kKeyDown, code, 0, when, frames, {}};
}
ScriptEvent KeyUp(int code, ScriptEvent::When when, uint64_t frames) {
  return {ScriptEvent::Kind::kKeyUp, code, 0, when, frames, {}};
}
ScriptEvent PointerTo(int x, int y, ScriptEvent::When when, uint64_t frames) {
  return {ScriptEvent::Kind::kPointerTo, x, y, when, frames, {}};
}
ScriptEvent Button(int button, bool down, ScriptEvent::When when, uint64_t frames) {
  return {down ? ScriptEvent::Kind::kButtonDown : ScriptEvent::Kind::kButtonUp,
          button,
          0,
          when,
          frames,
          {}};
}
ScriptEvent Mark(std::string label) {
  return {ScriptEvent::Kind::kMark, 0, 0, ScriptEvent::When::kNextIdle, 0, std::move(label)};
}

std::vector<ScriptEvent> Tap(int code) {
  return {KeyDown(code), KeyUp(code, ScriptEvent::When::kFramesAfter, 1)};
}

std::vector<ScriptEvent> ParseScript(std::string_view text) {
  std::vector<ScriptEvent> events;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    size_t end = at;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    if (end == at) break;
    const std::string_view step = text.substr(at, end - at);
    at = end;
    const size_t colon = step.find(':');
    const std::string_view verb = step.substr(0, colon);
    const std::string_view argument =
        colon == std::string_view::npos ? std::string_view() : step.substr(colon + 1);
    using When = ScriptEvent::When;
    if (verb == "Click" || verb == "RightClick") {
      const int button = verb == "Click" ? 0 : 1;
      events.push_back(Button(button, true));
      events.push_back(Button(button, false, When::kFramesAfter, 1));
    } else if (verb == "Point") {
      const size_t comma = argument.find(',');
      if (comma == std::string_view::npos) {
        throw std::invalid_argument("script step \"" + std::string(step) + "\" needs Point:X,Y");
      }
      events.push_back(PointerTo(ParseNumber(argument.substr(0, comma), step),
                                 ParseNumber(argument.substr(comma + 1), step)));
    } else if (verb == "Hold") {
      events.push_back(KeyDown(RequireKey(argument, step)));
    } else if (verb == "Release") {
      events.push_back(KeyUp(RequireKey(argument, step)));
    } else if (verb == "Wait") {
      events.push_back(ScriptEvent{ScriptEvent::Kind::kMark,
                                   0,
                                   0,
                                   When::kFramesAfter,
                                   static_cast<uint64_t>(ParseNumber(argument, step)),
                                   {}});
    } else {
      for (const ScriptEvent& e : Tap(RequireKey(step, step))) events.push_back(e);
    }
    events.push_back(Mark(std::string(step)));
  }
  return events;
}

}  // namespace frontend
