#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// One episode figure of the level map with its mana glow ("tests.orvathil.interfaces.Atlant").
///
/// Built from {`name`, `x`, `y`}: the figure "globalMap/atlants/" + name + "Atlant" picks its
/// animations by itself, and the glow under it starts the matching animation each time. `big`
/// (Bool, written by the picker) shows the big glow instead of the small one; until it is first
/// written the small one shows. The figure and its glows stand still while the map is hidden.
class Atlant : public display::Element {
  ORV_CLASS(Atlant, display::Element)

 public:
  void construct(const Value& params) override;
};

}  // namespace orv::game::interfaces
