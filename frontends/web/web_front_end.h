#pragma once
// The page: shows the machine's screen on a canvas, hands the page's keys and pointer to the
// machine, and runs its clock at 60 frames a second from the page's clock. Every wait suspends
// the program: a fade resumes it once a frame, a wait for input only when input comes. A new
// issue given to the page stops the run (StopReason::kReplaced) out of the wait it is in.
#include <array>
#include <cstdint>
#include <string>

#include "frontends/web/page_host.h"
#include "frontends/web/screen_place.h"
#include "platform/front_end.h"
#include "platform/machine.h"
#include "platform/scan_out.h"

namespace frontend {

class WebFrontEnd : public platform::FrontEnd {
 public:
  // A new run starts: the clock starts from zero and everything is shown afresh.
  void Attach(platform::Machine& machine) override;

  uint64_t HostTicks() override;
  void WaitUntil(uint64_t ticks) override;
  void RetraceStarted(uint64_t frame) override;
  uint64_t WaitForInput(uint64_t now) override;

  // Shows what the screen shows now; its text and the reader's place when they changed.
  void Present();
  void UpdateText();
  void UpdatePlace();

 private:
  // Passes one queued page event to the machine; false when none was queued.
  bool HandleNext();

  platform::Machine* machine_ = nullptr;
  // No whole pixel frame is kept: the changed rows are made from the scan-out's pair bytes, in
  // the canvas's byte order, a band of rows at a time, and the canvas reads each band in place.
  static constexpr int kBandRows = 48;
  platform::ScanOut scanOut_{platform::ScanOut::Frame::kRowsOnDemand,
                             platform::ScanOut::Order::kRgbaBytes};
  std::array<uint32_t, kBandRows * platform::kScreenWidth> band_{};
  double startMs_ = 0;
  bool fresh_ = true;
  bool litShown_ = false;  // a frame with anything lit was shown since the page opened
  uint64_t textPlanes_ = ~0ull;
  std::string text_;
  Place place_;  // the place last sent
};

}  // namespace frontend
