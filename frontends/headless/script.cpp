/*
 * Turns a readable script into ScriptEvent lists, and supplies the small builders both the parser
 * and tests use. ParseScript splits the text at whitespace and divides each step at its first
 * colon into a verb and an argument. It maps the step to events from the builders below and
 * follows every step with a Mark labelled with its text. A step naming no verb is read as a key to
 * tap. A step it can't read throws std::invalid_argument quoting the step.
 */
#include "frontends/headless/script.h"

#include "platform/keyboard_keys.h"

#include <cctype>
#include <charconv>
#include <stdexcept>
#include <utility>

namespace frontend {

namespace {

// The whole text must be a number in int range. Text such as "12x", an empty argument or a value
// that overflows throws; a leading minus is accepted.
int ParseNumber(std::string_view text, std::string_view step) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw std::invalid_argument("can't read the number in script step \"" + std::string(step) +
                                "\"");
  }
  return value;
}

// The message lists every key name longer than one character from platform::kKeyboardKeys, since
// single letters and digits are covered by the message's own words.
int RequireKey(std::string_view name, std::string_view step) {
  const int code = KeyCodeByName(name);
  if (code < 0) {
    std::string names;
    for (const platform::KeyboardKey& key : platform::kKeyboardKeys) {
      if (key.name.size() > 1) names += " " + std::string(key.name);
    }
    throw std::invalid_argument("unknown key \"" + std::string(name) + "\" in script step \"" +
                                std::string(step) + "\"; the keys are" + names +
                                ", a letter or digit, or a web key name (ArrowDown, KeyA)");
  }
  return code;
}

}  // namespace

// Any negative result counts as unknown to RequireKey.
int KeyCodeByName(std::string_view name) {
  return platform::Set1CodeByName(name);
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
// Marks are delivered at the next idle poll.
ScriptEvent Mark(std::string label) {
  return {ScriptEvent::Kind::kMark, 0, 0, ScriptEvent::When::kNextIdle, 0, std::move(label)};
}

// The key goes down at the next idle poll and comes up one frame after that delivery.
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
    // This is reached only when the text ends in whitespace.
    if (end == at) break;
    const std::string_view step = text.substr(at, end - at);
    at = end;
    // The step is divided at its first colon only: "Point:3,4" gives the verb "Point" and the
    // argument "3,4". With no colon, the verb is the whole step and the argument is empty.
    const size_t colon = step.find(':');
    const std::string_view verb = step.substr(0, colon);
    const std::string_view argument =
        colon == std::string_view::npos ? std::string_view() : step.substr(colon + 1);
    using When = ScriptEvent::When;
    if (verb == "Click" || verb == "RightClick") {
      // Click uses button 0 and RightClick button 1, each released one frame after it is pressed.
      const int button = verb == "Click" ? 0 : 1;
      events.push_back(Button(button, true));
      events.push_back(Button(button, false, When::kFramesAfter, 1));
    } else if (verb == "Point") {
      // For example, "Point:10,20" becomes PointerTo(10, 20). Without a comma the step throws, and
      // each part must be a whole number.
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
      // Wait is a mark with no label, due N frames after the previous delivery.
      // HeadlessFrontEnd::Deliver passes on only marks with a label, so this mark just holds back
      // the events that follow.
      events.push_back(ScriptEvent{ScriptEvent::Kind::kMark,
                                   0,
                                   0,
                                   When::kFramesAfter,
                                   static_cast<uint64_t>(ParseNumber(argument, step)),
                                   {}});
    } else {
      // The whole step, colon included, is looked up as a key name, so an unknown verb such as
      // "Foo:1" is reported as an unknown key.
      for (const ScriptEvent& e : Tap(RequireKey(step, step))) events.push_back(e);
    }
    // This mark comes at the idle poll after the step's own events, which is where the step's
    // screen is taken.
    events.push_back(Mark(std::string(step)));
  }
  return events;
}

}  // namespace frontend
