#pragma once

#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// A map layer whose children stack by height on the screen: a child lower down is drawn in
/// front. Each child's `zIndex` follows the y of its `pos` while it belongs to the layer; the
/// Element keeps the stack in `zIndex` order, moving only the child whose `zIndex` changed.
///
/// Registered as "tests.orvathil.mapItems.YOrdered" (constructor with a parameter record or null,
/// the static `create`, the method `onChildren`). The layer owns two hooks per arrival (the
/// position watch and the parent listener); both end when the child's `parent` becomes anything
/// else, or with the layer.
class YOrdered : public display::Element {
  ORV_CLASS(YOrdered, display::Element)

 public:
  /// A new layer built from `params` (may be null).
  static Ref<YOrdered> create(const Value& params = Value());

  /// Starts following the arrivals' positions, then lets the Element stack them.
  void onChildren(const Value& notice) override;

 private:
  void follow(Entity& child);
};

}  // namespace orv::game::mapItems
