#pragma once

#include <string>

#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// The map item of a scripted scene: a plain element that holds one child, the scene named by the
/// entry's `image` ("colossus", "burningShips", "column", "lift", "tracer"), made with the entry
/// less its `pos` and `zLayer`. Any other image gives an empty element. The item follows the
/// game's pause flag in `paused`, which the scenes follow through their parent.
///
/// Registered as "tests.orvathil.mapItems.Custom".
class Custom : public display::Element {
  ORV_CLASS(Custom, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<Custom> create(const Value& params);

  /// The class path of the scene for an image name; empty for an unknown one.
  [[nodiscard]] static std::string sceneClass(const Value& image);

  /// The map layer the level puts the item into.
  std::string zLayer = "items";
  /// The entry's uid, under which the level registers the item; null without one.
  Value uid;
  bool paused = false;
};

}  // namespace orv::game::mapItems
