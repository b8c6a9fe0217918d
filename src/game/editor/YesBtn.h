#pragma once

#include "framework/display/Element.h"

namespace orv::game::editor {

using rt::Value;

/// A round button with a green tick ("tests.orvathil.editor.YesBtn"): a circle of radius 12 (or, when the
/// context's "btnStyle" gives a `rect`, a rectangle with corners of radius 12) holding the mark,
/// sized by that body and hit by its pixels. Its pointer events are its interface.
class YesBtn : public display::Element {
  ORV_CLASS(YesBtn, display::Element)

 public:
  void construct(const Value& params) override;
};

}  // namespace orv::game::editor
