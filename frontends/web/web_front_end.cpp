#include "frontends/web/web_front_end.h"

#include <algorithm>
#include <span>

#include "frontends/web/text_mirror.h"
#include "platform/keyboard_keys.h"

namespace frontend {

namespace {

// A wait shorter than this returns at once: the page's timers are not that fine, and the
// clock's stops come at whole frames anyway.
constexpr double kShortestSleepMs = 1.0;

// A pixel (or colour) other than black, in either byte order.
bool IsLit(uint32_t pixel) {
  return (pixel & 0x00FFFFFFu) != 0;
}

}  // namespace

void WebFrontEnd::Attach(platform::Machine& machine) {
  machine_ = &machine;
  startMs_ = page::NowMs();
  fresh_ = true;
  textPlanes_ = ~0ull;
  text_.clear();
  place_ = {};
}

uint64_t WebFrontEnd::HostTicks() {
  const double ms = std::max(0.0, page::NowMs() - startMs_);
  return static_cast<uint64_t>(ms * platform::kTicksPerSecond / 1000.0);
}

void WebFrontEnd::WaitUntil(uint64_t ticks) {
  const uint64_t now = HostTicks();
  if (fresh_) {
    // Nothing shown yet, so nothing to keep in step with: the clock jumps to the machine's and
    // the first frame goes out as soon as it is made; every later frame keeps pace from there.
    if (now < ticks)
      startMs_ -= static_cast<double>(ticks - now) * 1000.0 / platform::kTicksPerSecond;
  } else if (now < ticks) {
    const double ms = static_cast<double>(ticks - now) * 1000.0 / platform::kTicksPerSecond;
    if (ms >= kShortestSleepMs) page::Sleep(ms);
  }
  while (HandleNext()) {
  }
}

void WebFrontEnd::RetraceStarted(uint64_t frame) {
  // Behind the page's clock (the tab was busy): skip this present, keep emulated time.
  const uint64_t retrace = frame * platform::kTicksPerFrame + platform::kRetraceStart;
  if (HostTicks() < retrace + platform::kTicksPerFrame) Present();
}

uint64_t WebFrontEnd::WaitForInput(uint64_t now) {
  Present();
  UpdateText();
  UpdatePlace();
  // One event at a time: a key pressed and released at once is still seen down by a poll.
  if (!HandleNext()) {
    page::AwaitInput();
    HandleNext();
  }
  return now;
}

void WebFrontEnd::Present() {
  if (!scanOut_.Update(machine_->Screen()) && !fresh_) return;
  const auto& colours = scanOut_.Colours();
  const bool anyColourLit = std::any_of(colours.begin(), colours.end(), IsLit);
  scanOut_.ForEachChangedSpan(fresh_, [this, anyColourLit](int first, int end) {
    for (int y = first; y < end; y += kBandRows) {
      const int count = std::min(kBandRows, end - y);
      for (int row = 0; row < count; ++row) {
        scanOut_.MakeRow(y + row,
                         std::span<uint32_t, platform::kScreenWidth>(
                             band_.data() + row * platform::kScreenWidth, platform::kScreenWidth));
      }
      bool lit = false;
      // While every colour is black (the intro's picture builds up unseen) no band is lit, and
      // its pixels need no looking at.
      if (!litShown_ && anyColourLit) {
        lit = litShown_ = std::any_of(band_.begin(), band_.begin() + count * platform::kScreenWidth,
                                      IsLit);
      }
      page::Present(band_.data(), y, count, lit);
    }
  });
  fresh_ = false;
}

void WebFrontEnd::UpdateText() {
  const uint64_t planes = machine_->Screen().Versions().planes;
  if (planes == textPlanes_) return;
  textPlanes_ = planes;
  std::string text = ScreenText(machine_->Screen());
  if (text == text_) return;
  text_ = std::move(text);
  page::SetText(text_);
}

void WebFrontEnd::UpdatePlace() {
  Place place = PlaceShown(!text_.empty());
  if (place == place_) return;
  place_ = std::move(place);
  page::SetPlace(place_);
}

bool WebFrontEnd::HandleNext() {
  const page::Event event = page::NextEvent();
  switch (event.kind) {
    case page::EventKind::kNone:
      return false;
    case page::EventKind::kKey: {
      // The machine drops the page's repeats, and a release whose press went to the page.
      const int code = platform::Set1CodeForWebCode(event.code);
      if (code >= 0) machine_->KeyEvent(code, event.a == 0);
      break;
    }
    case page::EventKind::kPointerTo:
      machine_->MouseMoveTo(event.a, event.b);
      break;
    case page::EventKind::kPointerBy:
      machine_->MouseMotion(event.a, event.b);
      break;
    case page::EventKind::kButton:
      machine_->MouseButton(event.a, event.b != 0);
      break;
    case page::EventKind::kFocusLost:
      machine_->FocusLost();
      break;
    case page::EventKind::kNewIssue:
      throw platform::StopRun{platform::StopReason::kReplaced};
  }
  return true;
}

}  // namespace frontend
