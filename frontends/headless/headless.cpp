#include "frontends/headless/headless.h"

#include <algorithm>

#include "platform/run_time.h"

namespace frontend {

namespace {

struct ScriptUsedUp {};
struct FrameLimitReached {};

using platform::kTicksPerFrame;

}  // namespace

void HeadlessFrontEnd::SetScript(std::vector<ScriptEvent> events) {
  script_.assign(events.begin(), events.end());
}

platform::ScanOut& HeadlessFrontEnd::Screen() {
  scanOut_.Update(*machine_);
  return scanOut_;
}

uint64_t HeadlessFrontEnd::DueTick(const ScriptEvent& event) const {
  switch (event.when) {
    case ScriptEvent::When::kFramesAfter:
      return lastDeliveryTick_ + event.frames * kTicksPerFrame;
    case ScriptEvent::When::kAtFrame:
      return event.frames * kTicksPerFrame;
    default:
      return ~0ull;  // waits for an idle poll
  }
}

void HeadlessFrontEnd::Deliver(const ScriptEvent& event) {
  using Kind = ScriptEvent::Kind;
  lastDeliveryTick_ = std::max(lastDeliveryTick_, machine_->clock.Now());
  switch (event.kind) {
    case Kind::kKeyDown:
      machine_->KeyEvent(event.a, false);
      break;
    case Kind::kKeyUp:
      machine_->KeyEvent(event.a, true);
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
    const ScriptEvent event = script_.front();
    script_.pop_front();
    Deliver(event);
    while (!script_.empty() && script_.front().when == ScriptEvent::When::kWithPrevious) {
      Deliver(script_.front());
      script_.pop_front();
    }
  }
}

void HeadlessFrontEnd::WaitUntil(uint64_t ticks) {
  DeliverDue(ticks);
}

void HeadlessFrontEnd::RetraceStarted(uint64_t frame) {
  if (onRetrace) onRetrace(frame);
  if (frame > frameLimit) throw FrameLimitReached{};
}

void HeadlessFrontEnd::WaitForInput() {
  const uint64_t activity = machine_->Activity();
  while (machine_->Activity() == activity) {
    if (script_.empty()) throw ScriptUsedUp{};
    const ScriptEvent& next = script_.front();
    const uint64_t due = DueTick(next);
    if (due == ~0ull) {
      // Waiting for an idle poll: this is one. Move on to the next frame and deliver.
      machine_->clock.AdvanceTo(machine_->clock.Now() - machine_->clock.Now() % kTicksPerFrame +
                                kTicksPerFrame);
      lastDeliveryTick_ = machine_->clock.Now();
      const ScriptEvent event = next;
      script_.pop_front();
      Deliver(event);
      while (!script_.empty() && script_.front().when == ScriptEvent::When::kWithPrevious) {
        Deliver(script_.front());
        script_.pop_front();
      }
      if (event.kind == ScriptEvent::Kind::kMark) continue;
      return;
    }
    machine_->clock.AdvanceTo(std::max(due, machine_->clock.Now() + 1));
  }
}

RunOutcome RunHeadless(platform::Machine& machine, void (*program)()) {
  RunOutcome outcome;
  try {
    program();
  } catch (const platform::ProgramEnd& end) {
    outcome.result = RunResult::kExited;
    outcome.exitCode = end.exitCode;
  } catch (const ScriptUsedUp&) {
    outcome.result = RunResult::kWaitingForInput;
  } catch (const FrameLimitReached&) {
    outcome.result = RunResult::kFrameLimit;
  }
  outcome.frames = machine.clock.Frame();
  return outcome;
}

}  // namespace frontend
