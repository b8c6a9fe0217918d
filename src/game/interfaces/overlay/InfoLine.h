#pragma once

#include <optional>
#include <vector>

#include "framework/display/Element.h"
#include "runtime/Point.h"

namespace orv::game::interfaces {

using rt::Value;

/// What the one-line plaques (`Headline`, `StatusBar`) share: a line of "infoFont" text ("content",
/// on its own clock) over a stretchable panel ("back") that a `show` record sizes to the text.
class InfoLine {
 public:
  /// A plaque's description: `padding` 5, 3; the children "back", then `middle`, then "content"
  /// on top; `onShow` handling `show`.
  static Value defaults(const std::vector<Value>& middle, const Value& onShow);
  /// Shows the line of a `show` record: null hides the plaque at once and answers nothing;
  /// otherwise "content" takes the localised `text` and the answer is the width the panel needs,
  /// the text's width plus 2 × `padding`.x.
  static std::optional<double> setText(display::Element& plaque, const Value& line, rt::Point padding);
};

}  // namespace orv::game::interfaces
