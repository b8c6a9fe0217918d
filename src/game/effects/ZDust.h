#pragma once

#include <cstdint>

#include "framework/Entity.h"
#include "framework/FrameRoutine.h"
#include "framework/containers/Pool.h"
#include "runtime/List.h"
#include "runtime/Point.h"

namespace orv::game::effects {

/// A dust emitter: an entity with a position, not drawn itself, that spawns `DustCloud` puffs
/// around `pos` while it is visible. Showing it ("show" with a point or null, or `visible` true)
/// fades it in, spawns a burst of ceil(`startBoost` × `rate`) puffs and then one puff whenever more
/// than 1 / (`rate` + 1) s of frame time has passed (at 60 fps and rate 15: every fourth frame).
/// With `duration` > 0 it hides itself that long after showing. Hiding ("hide", `visible` false, or
/// any write of "context.forceEffectInvisibility") fades it out over 0.5 s and then writes "free",
/// which returns a pooled emitter to its pool. `mute` stops spawning without stopping the clock.
///
/// Puffs come from the emitter's own pool and are reused for its whole life: steady emission
/// allocates no puff after the first second. The emitter owns its puffs; dropping it (or releasing
/// it) drops them. Construction parameters besides the keys: `range` (spawn radius in map pixels,
/// default 10), `spread` (0: puffs start on the rim; 1: anywhere inside) and `particle` (a record
/// merged into every puff's description).
class ZDust : public Entity {
  ORV_CLASS(ZDust, Entity)

 public:
  ~ZDust() override;
  void construct(const Value& params) override;
  /// Stops emitting and drops every puff with the emitter.
  void drop() override;

  /// A new emitter from a parameter record.
  static Ref<ZDust> create(const Value& params);

  /// The offset generator: a function of no arguments answering a Point relative to `pos`.
  Value cGen;
  /// Frame-time multiplier of the puffs' animation.
  double slowdown = 2;
  Value pivot;
  bool mute = false;
  bool paused = false;
  /// The puffs' `frames`: a record of frame-set name to asset key, or one asset key.
  Value frames;
  /// Which set a new puff plays: a String, an array (uniform) or a record of name to weight.
  Value frameSet;
  /// Seconds before the fade-in starts.
  double delay = 0.15;
  /// Seconds of emission spawned at once when the emitter is shown.
  double startBoost = 1.5;
  /// Seconds after which a shown emitter hides itself; 0 or less: never.
  double duration = 5;
  /// Puffs per second.
  double rate = 15;
  /// Name of the context display layer the puffs join.
  Value zLayer;
  rt::Point pos;
  double alpha = 0;
  bool visible = false;
  Value name;

  /// Puffs spawned since construction (the warm-up puff not counted).
  [[nodiscard]] int64_t spawned() const { return spawned_; }
  /// Puffs made so far: the size the pool has grown to.
  [[nodiscard]] size_t puffCount() const { return puffs_ ? puffs_->size() : 0; }
  /// Puffs waiting in the pool.
  [[nodiscard]] int freePuffs() const { return pool_ ? pool_->count() : 0; }

 private:
  void switchTo(bool on);
  void spawn(bool start);
  [[nodiscard]] Value chooseFrame() const;
  void pauseRoutines(bool value);
  void stopRoutines();
  void dropPuffs();

  Ref<containers::Pool> pool_;
  // Every puff made, so that they go with the emitter; puffs hold the emitter weakly.
  Ref<rt::List> puffs_;
  Ref<FrameRoutine> emission_;
  Ref<FrameRoutine> timer_;
  Value particle_;
  double elapsed_ = 0;
  int64_t spawned_ = 0;
};

}  // namespace orv::game::effects
