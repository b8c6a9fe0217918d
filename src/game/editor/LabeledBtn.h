#pragma once

#include "framework/display/Element.h"

namespace orv::game::editor {

using rt::Value;

/// A rectangular text button ("tests.orvathil.editor.LabeledBtn"): a back with corners of
/// radius 10 that follows `dimensions` (80 x 30 unless given) under a bold 16-point engine-font
/// text that follows `label`; the context's "btnStyle" lies under the back's own keys. Its pointer
/// events are its interface.
class LabeledBtn : public display::Element {
  ORV_CLASS(LabeledBtn, display::Element)

 public:
  void construct(const Value& params) override;

  Value label;
};

}  // namespace orv::game::editor
