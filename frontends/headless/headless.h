#pragma once
// The headless front end: virtual frames that cost no wall time, scripted input, and the screen
// as the window would show it, for tests, previews and tools. It stops a run (platform/run.h)
// when the script is used up and the program waits for input, or past the frame limit.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "frontends/headless/script.h"
#include "platform/front_end.h"
#include "platform/machine.h"
#include "platform/scan_out.h"

namespace frontend {

class HeadlessFrontEnd : public platform::FrontEnd {
 public:
  HeadlessFrontEnd() = default;
  void Attach(platform::Machine& machine) override { machine_ = &machine; }

  void SetScript(std::vector<ScriptEvent> events);
  uint64_t frameLimit = 5'000'000;

  // Called at every retrace start, and at every mark of the script (with its label).
  std::function<void(uint64_t frame)> onRetrace;
  std::function<void(const ScriptEvent& mark)> onMark;

  // The screen as it is now, pointer included.
  platform::ScanOut& Screen();

  uint64_t HostTicks() override { return 0; }
  void WaitUntil(uint64_t ticks) override;
  void RetraceStarted(uint64_t frame) override;
  uint64_t WaitForInput(uint64_t now) override;

 private:
  static constexpr uint64_t kNever = ~0ull;
  void Deliver(const ScriptEvent& event);
  uint64_t DueTick(const ScriptEvent& event) const;
  // Passes on every event due by `ticks`, each with the events that go with it.
  void DeliverDue(uint64_t ticks);

  platform::Machine* machine_ = nullptr;
  std::deque<ScriptEvent> script_;
  uint64_t lastDeliveryTick_ = 0;
  // An event that waits for an idle poll is due at the frame after the poll that found the
  // program idle; kNever until such a poll comes.
  uint64_t idleDueTick_ = kNever;
  platform::ScanOut scanOut_;
};

}  // namespace frontend
