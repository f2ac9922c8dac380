#include "frontends/headless/headless.h"

#include <algorithm>

namespace frontend {

namespace {

using platform::kTicksPerFrame;

// An event at the head of the script with no time of its own waits for an idle poll.
bool WaitsForIdle(const ScriptEvent& event) {
  return event.when == ScriptEvent::When::kNextIdle ||
         event.when == ScriptEvent::When::kWithPrevious;
}

}  // namespace

void HeadlessFrontEnd::SetScript(std::vector<ScriptEvent> events) {
  script_.assign(events.begin(), events.end());
}

platform::ScanOut& HeadlessFrontEnd::Screen() {
  scanOut_.Update(machine_->Screen());
  return scanOut_;
}

uint64_t HeadlessFrontEnd::DueTick(const ScriptEvent& event) const {
  switch (event.when) {
    case ScriptEvent::When::kFramesAfter:
      return lastDeliveryTick_ + event.frames * kTicksPerFrame;
    case ScriptEvent::When::kAtFrame:
      return event.frames * kTicksPerFrame;
    default:
      return idleDueTick_;
  }
}

void HeadlessFrontEnd::Deliver(const ScriptEvent& event) {
  using Kind = ScriptEvent::Kind;
  switch (event.kind) {
    case Kind::kKeyDown:
      machine_->ScriptedKeyEvent(event.a, false);
      break;
    case Kind::kKeyUp:
      machine_->ScriptedKeyEvent(event.a, true);
      break;
    case Kind::kPointerTo:
      machine_->MouseMoveTo(event.a, event.b);
      break;
    case Kind::kPointerBy:
      machine_->MouseMotion(event.a, event.b);
      break;
    case Kind::kButtonDown:
    case Kind::kButtonUp:
      machine_->MouseButton(event.a, event.kind == Kind::kButtonDown);
      break;
    case Kind::kMark:
      if (onMark && !event.label.empty()) onMark(event);
      break;
  }
}

void HeadlessFrontEnd::DeliverDue(uint64_t ticks) {
  while (!script_.empty() && DueTick(script_.front()) <= ticks) {
    // Later events count their frames from here: the idle frame for an event that waited for
    // one, else the clock as it stands.
    if (WaitsForIdle(script_.front())) {
      lastDeliveryTick_ = ticks;
      idleDueTick_ = kNever;
    } else {
      lastDeliveryTick_ = std::max(lastDeliveryTick_, machine_->Now());
    }
    do {
      const ScriptEvent event = script_.front();
      script_.pop_front();
      Deliver(event);
    } while (!script_.empty() && script_.front().when == ScriptEvent::When::kWithPrevious);
  }
}

void HeadlessFrontEnd::WaitUntil(uint64_t ticks) {
  DeliverDue(ticks);
}

void HeadlessFrontEnd::RetraceStarted(uint64_t frame) {
  if (onRetrace) onRetrace(frame);
  if (frame > frameLimit) throw platform::StopRun{platform::StopReason::kFrameLimit};
}

uint64_t HeadlessFrontEnd::WaitForInput(uint64_t now) {
  if (script_.empty()) throw platform::StopRun{platform::StopReason::kInputUsedUp};
  // This poll found the program idle: an event waiting for that comes at the next frame.
  if (WaitsForIdle(script_.front())) {
    idleDueTick_ = now - now % kTicksPerFrame + kTicksPerFrame;
  }
  return std::max(DueTick(script_.front()), now + 1);
}

}  // namespace frontend
