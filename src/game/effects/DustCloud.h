#pragma once

#include "framework/display/Clip.h"

namespace orv::game::effects {

/// One puff of dust, made only by a `ZDust`'s pool. "show" with {pos, frame, start} plays that
/// frame set once at pos (from a random frame among the first eight when start is true, as if the
/// dust were already rising), then shows "default#0" and writes "free", which hides the puff and
/// returns it to the pool. It joins the context display layer named by `zLayer`, follows its
/// emitter's `alpha`, `paused`, `pivot` and `slowdown`, drops itself with the emitter, and any
/// write of "context.forceEffectInvisibility" frees it at once.
class DustCloud : public display::Clip {
  ORV_CLASS(DustCloud, display::Clip)

 public:
  void construct(const Value& params) override;

  /// The display layer the puff belongs to.
  Value zLayer;
  /// The emitter, held weakly: the emitter owns its puffs.
  [[nodiscard]] Value master() const { return Value(master_.get()); }
  void setMaster(const Value& emitter);

 private:
  void show(const Value& p);
  void joinLayer(const Value& layerName);

  Weak<Entity> master_;
  // What a finished play writes, made once per puff.
  Value complete_;
};

}  // namespace orv::game::effects
