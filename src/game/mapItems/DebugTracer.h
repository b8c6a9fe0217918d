#pragma once

#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// A level-design aid: an invisible element that writes " >> FIRED >> " and the path to the trace
/// output each time one of its `watch` paths (below the level's values entity) fires. One line per
/// entry, so a path listed twice traces twice.
///
/// Registered as "tests.orvathil.mapItems.DebugTracer".
class DebugTracer : public display::Element {
  ORV_CLASS(DebugTracer, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<DebugTracer> create(const Value& params);
};

}  // namespace orv::game::mapItems
