#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// The overlay behind every dialog and menu: an opaque rectangle ("body") as large as the parent
/// that dims what lies below it and takes every click on its layer while it is visible.
///
/// `state` chooses the look, fading `alpha` from wherever it stands: "dark" (0.5 over 0.3 s) and
/// "light" (0.2 over 0.3 s) make the overlay visible as they start, "hidden" (0 over 0.25 s) makes
/// it invisible when it ends, so clicks then reach what lies below. Writing the current state again
/// is refused ("Already in that state"); `hide` writes "hidden". A click on the rectangle is the
/// overlay's event "click", also during the fade out.
class LevelScreen : public display::Element {
  ORV_CLASS(LevelScreen, display::Element)

 public:
  void construct(const Value& params) override;
};

}  // namespace orv::game::interfaces
