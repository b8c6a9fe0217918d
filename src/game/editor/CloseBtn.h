#pragma once

#include "framework/display/Element.h"

namespace orv::game::editor {

using rt::Value;

/// A round button with a red cross ("tests.orvathil.editor.CloseBtn"): a circle of radius 12 (or, when the
/// context's "btnStyle" gives a `rect`, a rectangle with corners of radius 12) holding the mark,
/// sized by that body and hit by its pixels. Its pointer events are its interface.
class CloseBtn : public display::Element {
  ORV_CLASS(CloseBtn, display::Element)

 public:
  void construct(const Value& params) override;
};

}  // namespace orv::game::editor
