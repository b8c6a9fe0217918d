#pragma once

#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// Map decoration that moves but takes no job: never picked, never in the way. Its one child takes
/// one of three forms: with `count`, a `Decor` of that many animations "anim0" ...; else with
/// `dice`, a `Decor` with one animation per weight (and the named `extra` ones); else a clip "c"
/// looping the frame set `path` (still on `frame` when given; from a random frame unless
/// `randomStart` is false; `forceAnim0` plays it once 0.1 s after construction).
///
/// Keys: "forceAnim" + i (and, in the dice form, "force" + the capitalised extra name) play that
/// animation; the child's "anim" + i + "Started"/"Complete" (and extra name + "Started"/"Complete")
/// are fired on the scenery; "toVisible"/"toInvisible"; "sound" + the capitalised key K of
/// `sounds` plays that sound, booked at construction.
///
/// Registered as "tests.orvathil.mapItems.Scenery"; `create` takes the parameter record.
class Scenery : public display::Element {
  ORV_CLASS(Scenery, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<Scenery> create(const Value& params);

  /// The kind key.
  Value item;
  /// The map layer the level puts the scenery in ("items" by default).
  Value zLayer;
  /// The level-wide name.
  Value uid;

 private:
  [[nodiscard]] Value decorChild(const Value& params, bool counted);
  [[nodiscard]] Value clipChild(const Value& params);
  void bookSounds(const Value& sounds);
};

}  // namespace orv::game::mapItems
