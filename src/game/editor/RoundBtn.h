#pragma once

#include "framework/display/Element.h"

namespace orv::game::editor {

using rt::Value;

/// A round button holding a mark: a circle of radius 12 (or, when the context's "btnStyle" gives a
/// `rect`, a rectangle with corners of radius 12) with the mark on it, sized by that body and hit
/// by its pixels. Its pointer events are its interface. The registered buttons (`CloseBtn`,
/// `YesBtn`) differ only in their mark.
class RoundBtn : public display::Element {
 protected:
  /// Builds the body, puts `mark` on it and applies `params` over that.
  void constructWith(const Value& mark, const Value& params);
};

}  // namespace orv::game::editor
