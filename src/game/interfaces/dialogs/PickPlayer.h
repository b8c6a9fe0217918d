#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// The player list: a column of `PlayerProfile` rows ("content.players"; the rows append
/// themselves), the add button ("content.addBtn", shown while "context.canAddProfile") and the OK
/// button ("closeBtns.applyBtn"), hidden until `show`.
///
/// Fires "addProfile" (the add button), "deleteProfile" (a row asked to delete its profile) and
/// "hide" (OK, or any write of `hide`).
class PickPlayer : public display::Element {
  ORV_CLASS(PickPlayer, display::Element)

 public:
  void construct(const Value& params) override;
};

}  // namespace orv::game::interfaces
