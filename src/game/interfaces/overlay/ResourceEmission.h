#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// A resource icon with its amount that rises from a point of the map and fades
/// ("tests.orvathil.interfaces.ResourceEmission"). Made by the emissions' pool only; it joins
/// "context.emissions" once, when made, and waits there transparent while free.
///
/// Events: `show`({resource, amount, pos}) stands opaque 15 px above `pos`, rises 60 px more in
/// 1 s, fades from 0.5 s to 0.95 s and then fires `free` on itself, which hands it back to the
/// pool that allocated it.
class ResourceEmission : public display::Element {
  ORV_CLASS(ResourceEmission, display::Element)

 public:
  void construct(const Value& params) override;

 private:
  void show(const Value& shown);

  rt::Point origin_;   // the `pos` of the current show
  Value rise_;         // both tweens are built once: the rise aims above `origin_` as it starts
  Value fade_;
};

}  // namespace orv::game::interfaces
