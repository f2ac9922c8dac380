#pragma once
// SDL's video subsystem for as long as this lives. A window's objects are declared after it, so
// they go before SDL does.
#include <string>

namespace frontend {

class SdlVideo {
 public:
  SdlVideo() = default;
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  // False with SDL's message when there is no video.
  bool Start(std::string& error);

 private:
  bool started_ = false;
};

}  // namespace frontend
