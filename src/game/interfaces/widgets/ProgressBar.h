#pragma once

#include "framework/display/Clip.h"

namespace orv::game::interfaces {

using rt::Value;

/// A picture shown from its left edge up to a fraction of its width: "interface/progressBar"
/// followed by the capitalised creation parameter `size` ("small" by default).
///
/// `progress` (0 at creation) takes a number from 0 to 1; anything else is refused with "Out of 0-1
/// range" and the bar keeps its value. Every change of `progress` or `dimensions` clips the picture
/// to (0, 0, progress × width, height) at once, without animation and without redrawing it.
class ProgressBar : public display::Clip {
  ORV_CLASS(ProgressBar, display::Clip)

 public:
  void construct(const Value& params) override;

  [[nodiscard]] double progress() const { return progress_; }

 private:
  void clipToProgress();

  double progress_ = 0;
};

}  // namespace orv::game::interfaces
