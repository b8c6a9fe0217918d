#pragma once

#include "platform/display/Sprite.h"

namespace orv::platform {

/// A sprite with a one-frame timeline. The framework uses one as the shared source of enter-frame
/// events; the timeline calls exist so that code written for clips works, and do nothing.
class MovieClip : public Sprite {
 public:
  MovieClip() = default;

  [[nodiscard]] int currentFrame() const { return 1; }
  [[nodiscard]] int totalFrames() const { return 1; }
  void play() {}
  void stop() {}
  void gotoAndStop(int) {}
  void gotoAndPlay(int) {}
};

}  // namespace orv::platform
