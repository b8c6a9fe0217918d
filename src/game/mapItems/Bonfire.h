#pragma once

#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// A fire in the heroes' way that workers put out. While it burns, its picture ("button", frames
/// `path`) shows with the fire decoration ("fire", "fx/fire") over it; when the work starts the
/// fire plays its disappearance and the picture fades with the job's progress; once put out both
/// are hidden and the nodes it owned are free. The item itself does not take `pivot`.
///
/// Registered as "tests.orvathil.mapItems.Bonfire"; `create` takes the parameter record.
class Bonfire : public display::Element {
  ORV_CLASS(Bonfire, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<Bonfire> create(const Value& params);
};

}  // namespace orv::game::mapItems
