#pragma once

#include <string>

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// The dialog that names a new player: an `InputField` ("input"), a warning shown while the name
/// is taken ("alreadyExistsMark") and the OK and cancel buttons ("btns.applyBtn",
/// "btns.cancelBtn"), hidden until `show`.
///
/// The name is the field's text without leading and trailing white space: that trimmed name is
/// checked against the profiles in "context.models" (exact comparison) and is what "addPlayer"
/// carries. OK shows only while the name is free; Enter acts as OK and Escape as cancel (while
/// "context.canCancelProfile"), each on the key press itself and only while the dialog is shown.
/// Fires "addPlayer" (the name, after hiding) and "hide" (cancelled).
class NewPlayer : public display::Element {
  ORV_CLASS(NewPlayer, display::Element)

 public:
  void construct(const Value& params) override;

  /// `text` without leading and trailing white space (codes 9 to 13 and 32).
  [[nodiscard]] static std::string trimmed(const std::string& text);
  /// Whether a profile named exactly `name` is in the context's model store.
  [[nodiscard]] static bool nameTaken(const std::string& name);

 private:
  void keyDown(int code);
  void confirm();
};

}  // namespace orv::game::interfaces
