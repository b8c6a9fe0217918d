#pragma once

#include "framework/FrameRoutine.h"
#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// The colossus scene: a statue with three manned towers and a ram at its feet, brought down by
/// two strikes on its legs (the parent item's "hitLeftLeg" and "hitRightLeg", from the level's
/// wiring). Each strike shows and plays a crack; every strike that counts sets the level's
/// completion delay to 8 s. The second one silences the guards and runs the collapse on frame
/// time: the collapse animation at 1.0 s, the cracks hidden at 1.5 s, the towers and the ram at
/// 3.2, 4.0 and 6.0 s; one second of frame time after the collapse animation has played, it calls
/// the level's "colossusIsDone". All of it pauses with the game, and the scene owns it: dropping
/// the scene cancels what is still to come.
///
/// Its asset paths come from `Colossus::prefixed`.
///
/// Registered as "tests.orvathil.mapItems.FColossus".
class FColossus : public display::Element {
  ORV_CLASS(FColossus, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<FColossus> create(const Value& params);

  /// Counts one strike; the last one needed starts the collapse.
  virtual void onHit();

  /// Strikes still needed.
  int hitCount = 2;
  /// The timed collapse while it runs; null before.
  Value _hook;

 private:
  void strike(const char* crack);
  void collapse();
  void afterCollapse();
  void onPaused(const Value& paused);

  Ref<FrameRoutine> doneHook_;
};

}  // namespace orv::game::mapItems
