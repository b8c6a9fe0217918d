#pragma once

#include <array>
#include <memory>

#include "framework/FrameRoutine.h"
#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// The burning-ships scene: three ships with their crews. When the emitter (the level item whose
/// uid the entry names under `emitter`) reports "disabled", a flash rises above it and lightning
/// from there strikes ship0, ship1 and ship2, 0.2 s after the flash, then 1.5 s and 2.0 s after
/// the strike before; each ship ignites when its bolt has played. The delays run on frame time
/// and pause with the game. The scene owns them: dropping it cancels a pending strike.
///
/// The scene moves its parent (the scene item) to the map origin when it joins the map, so the
/// ships and the emitter share the map layer's coordinates.
///
/// Registered as "tests.orvathil.mapItems.BurningShips".
class BurningShips : public display::Element {
  ORV_CLASS(BurningShips, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<BurningShips> create(const Value& params);

  /// A ship of the scene and where it lies, in the map layer's coordinates.
  struct ShipPlace {
    const char* name;
    double x, y;
  };
  /// The scene's ships: left, middle, right.
  static constexpr std::array<ShipPlace, 3> kShips{{{"ship1", 155, 470}, {"ship0", 315, 570}, {"ship2", 555, 620}}};

  /// The asset path of a name of the scene, or for a list of names a map from each to its path.
  static Value prefixed(const Value& names);

  /// The pending delay before the next strike; null before the first.
  Value _hook;
  /// The level item whose "disabled" starts the strikes.
  Value emitter;

 private:
  struct Run;
  void start();
  void step(const std::shared_ptr<Run>& run);
  void strike(const std::shared_ptr<Run>& run, Sym target);
  void onPaused(const Value& paused);
};

}  // namespace orv::game::mapItems
