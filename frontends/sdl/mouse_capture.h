#pragma once
// Whether the window holds the host mouse: captured, it hides and reports relative motion, as
// the old driver counted it. Fullscreen pins it captured.
namespace frontend {

class MouseCapture {
 public:
  bool Captured() const { return captured_; }
  bool Pinned() const { return pinned_; }
  // Returns true when the state changed. While pinned, the mouse stays captured.
  bool Set(bool captured);
  // Pinned captures; unpinning releases.
  void Pin(bool pinned);

 private:
  bool captured_ = false;
  bool pinned_ = false;
};

}  // namespace frontend
