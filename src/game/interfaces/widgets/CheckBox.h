#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// A 30 x 30 box with a tick ("tests.orvathil.interfaces.CheckBox"). A click toggles `checked`,
/// which plays the tick's animation (or hides it) and is heard by listeners of `checked`; `check`
/// shows a state at once and sets the field without any event, so a window that loads a stored
/// value into the box does not hear it back as a change.
class CheckBox : public display::Element {
  ORV_CLASS(CheckBox, display::Element)

 public:
  void construct(const Value& params) override;

  /// Shows or hides the child "mark" of `box`: animated from its first frame to its last, or at its
  /// last frame at once. Shared with the radio box.
  static void showMark(display::Element& box, const Value& shown, bool animated);
  /// The description of a 30 x 30 button, unchecked, with the handlers `on`: the picture `frames`
  /// under the child "mark" (the Clip description `mark`), both centred. Shared with the radio box.
  static Value boxDefaults(const char* frames, const Value& mark, const Value& on);

  bool checked = false;
};

}  // namespace orv::game::interfaces
