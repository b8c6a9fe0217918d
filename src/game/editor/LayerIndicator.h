#pragma once

#include "framework/display/Element.h"

namespace orv::game::editor {

using rt::Value;

/// A round lamp of radius 8 showing whether a context entity is enabled
/// ("tests.orvathil.editor.LayerIndicator"). The parameter `lookAfter` names the entity, read
/// once; `active` follows "context." + lookAfter + ".enabled", and the lamp is 0x9999FF while it is
/// true and 0x222244 otherwise, also while the entity or its key is missing.
class LayerIndicator : public display::Element {
  ORV_CLASS(LayerIndicator, display::Element)

 public:
  static constexpr int32_t ACTIVE_COLOR = 0x9999FF;
  static constexpr int32_t IDLE_COLOR = 0x222244;

  void construct(const Value& params) override;

  bool active = false;
};

}  // namespace orv::game::editor
