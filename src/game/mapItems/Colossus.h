#pragma once

#include "framework/FrameRoutine.h"
#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// The first cut of the colossus scene, kept registered though no level makes it (the levels use
/// `FColossus`). Its strikes and guards are those of `FColossus`; it differs in the collapse:
/// one second after the second strike the arm breaks off (the statue shows "withoutArm", tower1
/// goes, the falling arm plays), and 2.5 s later (4 s on a low-end chip, the context flag
/// "g31_33") the statue, the ram, the other towers and the cracks go and the collapse plays; one
/// second of frame time after it has played, it calls the level's "colossusIsDone". Only on a
/// low-end chip does a strike set the completion delay, and there it has no dust.
///
/// Also home of `prefixed`, which every class of the scene builds its asset paths with.
///
/// Registered as "tests.orvathil.mapItems.Colossus".
class Colossus : public display::Element {
  ORV_CLASS(Colossus, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<Colossus> create(const Value& params);

  /// The asset path of a name of the scene ("animations/custom/colossus/" + name), or for a list
  /// of names a map from each to its path.
  static Value prefixed(const Value& names);

  /// Counts one strike; the last one needed starts the arm break and the collapse.
  virtual void onHit();

  /// Strikes still needed.
  int hitCount = 2;
  /// Whichever of the two delays (to the arm break, to the collapse) is pending; null before.
  Value _hook;

 private:
  void strike(const char* crack);
  void breakArm();
  void collapse();
  void afterCollapse();
  void onPaused(const Value& paused);
  void schedule(double seconds, void (Colossus::*step)());

  Ref<FrameRoutine> doneHook_;
};

}  // namespace orv::game::mapItems
