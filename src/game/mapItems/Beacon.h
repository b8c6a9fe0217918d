#pragma once

#include "framework/display/Element.h"
#include "game/workers/Worker.h"

namespace orv::game::mapItems {

/// An invisible point that level scripts use to gather the heroes. On "fire" it (unless
/// `resetQueue` is false) empties the level's job queue and stops dispatch, then sends each hero of
/// `workers` present in the level running to it, the k-th present one after `startDelay` + k ×
/// `delay` seconds. Each arriving hero plays the beacon's `workerMode` there and the beacon fires
/// the hero's name + "Arrived"; 0.3 s after the last arrival it fires "allArrived". On "stop" the
/// listed heroes stand facing it. It never frees the heroes nor restarts dispatch.
///
/// Its job controller only gives it the keys a walk needs (`access`, `mapBinding`); it is never
/// clicked. Registered as "tests.orvathil.mapItems.Beacon"; `create` takes the parameter record.
class Beacon : public display::Element {
  ORV_CLASS(Beacon, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<Beacon> create(const Value& params);

 private:
  void fire();
  void stop();
  /// The hero of that name in the running level, or null.
  [[nodiscard]] static Ref<Worker> hero(const Value& name);

  Value workers_;
  double delay_ = 0.3;
  double startDelay_ = 0;
  bool resetQueue_ = true;
};

}  // namespace orv::game::mapItems
