#pragma once

#include "framework/display/Clip.h"

namespace orv::game::effects {

/// A one-shot effect over the map: the clip "animations/effects/" + `name` (by default), which
/// puts itself into the child of "context.extraEffects" named after the effect. Writing "show"
/// with a point plays its set "default" once there, shifted by `yShift` (map pixels, negative
/// upwards), after `delay` seconds; it turns visible when the play starts and, once played, hides
/// and writes "free", which returns it to its pool. Any write of "context.forceEffectInvisibility"
/// hides it at once and, when it was playing, frees it too. It pauses with "context.paused".
class ExtraEffect : public display::Clip {
  ORV_CLASS(ExtraEffect, display::Clip)

 public:
  void construct(const Value& params) override;

  /// True from a show until the effect is freed again.
  [[nodiscard]] bool showing() const { return showing_; }

 private:
  void show(const Value& p);
  void finish();
  void hide();

  double delay_ = 0;
  double yShift_ = 0;
  bool showing_ = false;
  Value finish_;
};

}  // namespace orv::game::effects
